#!/usr/bin/env bash
# No two source files of the game's own code (platform/, game/, app/) use each other's
# definitions, directly or round a longer circle, but the ball and its playground
# (game/Kugel.cpp <-> game/uMain.cpp): the ball tells the playground it is lost, the playground
# makes the balls. A circle elsewhere means two files cannot be understood, tested or moved
# apart; platform/ must know nothing of the game.
#
#   tests/link_graph.sh [BUILD_DIR [SOURCE_DIR]]     (defaults: build, the checkout)
#
# Reads what each object file of morvane_platform, morvane_game and morvane_menu defines and
# what it needs (nm), ties every needed symbol to the object that defines it, and looks for
# circles among the files. A definition every includer of a header makes (an inline function,
# a template, an inline variable) ties no file to another. A library's moc code comes as one
# object; each moc file is compiled apart here, so that it counts with its own class's file.
# A file of platform/ using one of game/ or app/, or one of game/ using app/, fails too.
# Exits 0 without a circle but the allowed one, 1 naming each circle's files and the symbols
# that tie them (or the use of a layer above), 77 (skipped) without the built libraries or the
# compile database (build/compile_commands.json, which the build exports).
set -uo pipefail

source_dir=$(cd "${2:-$(dirname "$0")/..}" && pwd) || exit 1
build_dir=$(cd "${1:-$source_dir/build}" && pwd) || exit 1

for tool in nm c++filt python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "link_graph: skipped, no $tool"
        exit 77
    fi
done

exec python3 - "$build_dir" "$source_dir" <<'PYTHON'
import json, os, shlex, subprocess, sys, tempfile
from concurrent.futures import ThreadPoolExecutor

build_dir, source_dir = sys.argv[1], sys.argv[2]
libraries = [("platform", "morvane_platform"), ("game", "morvane_game"), ("app", "morvane_menu")]
allowed = {frozenset({"game/Kugel.cpp", "game/uMain.cpp"})}
STRONG, WEAK = set("TDBRGSC"), set("WVu")


def skip(reason):
    print(f"link_graph: skipped, {reason}")
    sys.exit(77)


def symbols(path):
    """(defined {name: type}, needed {name}) of each member of an archive or object."""
    out = subprocess.run(["nm", "-P", "-A", path], capture_output=True, text=True, check=True)
    members = {}
    for line in out.stdout.splitlines():
        where, _, rest = line.partition(": ")
        fields = rest.split()
        if len(fields) < 2:
            continue
        member = where[where.find("[") + 1:-1] if where.endswith("]") else os.path.basename(where)
        defined, needed = members.setdefault(member, ({}, set()))
        name, kind = fields[0], fields[1]
        if kind in "Uwv":
            needed.add(name)
        elif kind in STRONG or kind in WEAK:
            defined[name] = kind
    return members


def compile_mocs(folder, library, scratch):
    """Each moc file of a library compiled on its own, as its mocs_compilation compiles it."""
    autogen = os.path.join(build_dir, folder, f"{library}_autogen")
    umbrella = os.path.join(autogen, "mocs_compilation.cpp")
    entry = next((e for e in database if e["file"] == umbrella), None)
    if entry is None:
        skip(f"no compile command for {umbrella}")
    included = [line.split('"')[1] for line in open(umbrella) if line.startswith("#include")]
    command = shlex.split(entry["command"])
    # Drop the output and the input; debug information is not needed for the symbols.
    flags = [f for i, f in enumerate(command[1:], 1)
             if f not in ("-o", "-c", "-g") and command[i - 1] not in ("-o", "-c")]

    def build(name):
        target = os.path.join(scratch, f"{folder}-{os.path.basename(name)}.o")
        subprocess.run([command[0], *flags, "-c", os.path.join(autogen, name), "-o", target],
                       cwd=entry["directory"], check=True)
        return name, target

    with ThreadPoolExecutor(4) as pool:
        return list(pool.map(build, included))


def owner(folder, moc_name):
    """moc_X.cpp counts with X.cpp, or with X.h where the class lives in its header alone."""
    stem = os.path.basename(moc_name)[len("moc_"):-len(".cpp")]
    for candidate in (f"{stem}.cpp", f"{stem}.h"):
        if os.path.exists(os.path.join(source_dir, folder, candidate)):
            return f"{folder}/{candidate}"
    return f"{folder}/{os.path.basename(moc_name)}"


database_path = os.path.join(build_dir, "compile_commands.json")
if not os.path.exists(database_path):
    skip(f"no {database_path} (configure the tree again)")
database = json.load(open(database_path))

files = {}  # file -> (defined, needed)
with tempfile.TemporaryDirectory() as scratch:
    for folder, library in libraries:
        archive = os.path.join(build_dir, folder, f"lib{library}.a")
        if not os.path.exists(archive):
            skip(f"no {archive} (build the tree first)")
        for member, found in symbols(archive).items():
            if member == "mocs_compilation.cpp.o":
                continue
            files[f"{folder}/{member[:-len('.o')]}"] = found
        for name, target in compile_mocs(folder, library, scratch):
            defined, needed = files.setdefault(owner(folder, name), ({}, set()))
            more_defined, more_needed = symbols(target)[os.path.basename(target)]
            defined.update(more_defined)
            needed |= more_needed

strong, weak = {}, {}
for file, (defined, _) in files.items():
    for name, kind in defined.items():
        (strong if kind in STRONG else weak).setdefault(name, set()).add(file)

# file -> {file it uses: symbols}. A weak definition made by one object alone is its class's
# (a vtable, a typeinfo); made by several, it is a header's inline and ties nobody.
edges = {file: {} for file in files}
for file, (defined, needed) in files.items():
    for name in needed:
        if name in defined and defined[name] in STRONG:
            continue
        makers = strong.get(name) or (weak[name] if len(weak.get(name, ())) == 1 else set())
        for maker in makers - {file}:
            edges[file].setdefault(maker, set()).add(name)

# Tarjan's strongly connected components.
index, low, stack, on_stack, components = {}, {}, [], set(), []
sys.setrecursionlimit(10000)


def visit(node):
    index[node] = low[node] = len(index)
    stack.append(node)
    on_stack.add(node)
    for other in edges[node]:
        if other not in index:
            visit(other)
            low[node] = min(low[node], low[other])
        elif other in on_stack:
            low[node] = min(low[node], index[other])
    if low[node] == index[node]:
        component = set()
        while True:
            member = stack.pop()
            on_stack.discard(member)
            component.add(member)
            if member == node:
                break
        if len(component) > 1:
            components.append(component)


for node in sorted(edges):
    if node not in index:
        visit(node)


def demangled(names):
    out = subprocess.run(["c++filt"], input="\n".join(sorted(names)), capture_output=True,
                         text=True, check=True)
    return sorted(out.stdout.split("\n")[:len(names)])


def describe(component):
    for file in sorted(component):
        for other in sorted(set(edges[file]) & component):
            names = demangled(edges[file][other])
            more = f"; and {len(names) - 4} more" if len(names) > 4 else ""
            shown = "; ".join(names[:4]) + more
            print(f"    {file} -> {other}: {shown}")


# platform/ knows nothing of the game, game/ nothing of the menu.
layer = {"platform": 0, "game": 1, "app": 2}
upward = [(file, other) for file in sorted(edges) for other in sorted(edges[file])
          if layer[other.split("/")[0]] > layer[file.split("/")[0]]]
for file, other in upward:
    print(f"link_graph: {file} uses {other}, a layer above it: "
          + "; ".join(demangled(edges[file][other])[:4]))

bad = [c for c in components if frozenset(c) not in allowed]
for component in components:
    if frozenset(component) in allowed:
        print(f"link_graph: allowed circle: {' <-> '.join(sorted(component))}")
        describe(component)
for component in bad:
    print(f"link_graph: circle of {len(component)} files: {', '.join(sorted(component))}")
    describe(component)
edge_count = sum(len(targets) for targets in edges.values())
print(f"link_graph: {len(files)} files, {edge_count} uses, {len(bad)} circle(s) not allowed, "
      f"{len(upward)} use(s) of a layer above")
sys.exit(1 if bad or upward else 0)
PYTHON
