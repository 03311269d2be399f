# Shared by the check-*-in-chroot.sh scripts (sourced, not run): a bare Debian root of a
# release with its archive, and the file systems a program there needs.
#   debian_root_make RELEASE ROOT     bootstraps ROOT unless it has apt already
#   debian_root_mount ROOT            /proc, /dev, /dev/pts; debian_root_unmount undoes it

debian_mirror=http://deb.debian.org/debian
debian_root_mounted=()

debian_root_make() {
    local release=$1 root=$2
    command -v debootstrap >/dev/null || apt-get install -y -q debootstrap </dev/null
    if [ ! -x "$root/usr/bin/apt-get" ]; then
        debootstrap --variant=minbase "$release" "$root" "$debian_mirror"
    fi
    # The release's archive with its updates and security fixes, as a user's machine has it.
    rm -f "$root/etc/apt/sources.list"
    cat >"$root/etc/apt/sources.list.d/debian.sources" <<SOURCES
Types: deb
URIs: $debian_mirror
Suites: $release $release-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://deb.debian.org/debian-security
Suites: $release-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
}

debian_root_mount() {
    local root=$1 fs
    for fs in proc dev dev/pts; do
        mountpoint -q "$root/$fs" && continue
        case $fs in
        proc) mount -t proc proc "$root/proc" ;;
        *) mount --bind "/$fs" "$root/$fs" ;;
        esac
        debian_root_mounted+=("$root/$fs")
    done
}

debian_root_unmount() {
    local i
    for ((i = ${#debian_root_mounted[@]} - 1; i >= 0; i--)); do
        umount "${debian_root_mounted[i]}" || true
    done
    debian_root_mounted=()
}
