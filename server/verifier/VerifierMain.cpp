// morvane-verifier: verifies replays for the world table's server, one after another, over
// its standard input and output (VerifierProtocol.h), inside its own sandbox
// (VerifierSandbox.h).
//
//   morvane-verifier [--address-space-mb N] [--cpu-seconds N]
//
// Once started, it warms up on a game of its own (so that Qt and the game have loaded and
// opened all they need), then applies the sandbox and says so with a first frame,
// "ready=1\n". A worker that cannot apply its sandbox says why on stderr and ends with 2.
#include "Replay.h"
#include "ReplayCheck.h"
#include "VerifierProtocol.h"
#include "VerifierSandbox.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {
// Qt's own notices would go to stderr, which the server keeps for the worker's last word.
void quiet(QtMsgType, const QMessageLogContext &, const QString &) {}

[[noreturn]] void die(const std::string &why) {
    const std::string line = "morvane-verifier: " + why + "\n";
    WriteFully(2, line.data(), line.size());
    _exit(2);
}

std::uint64_t numberArgument(int argc, char **argv, const char *name, std::uint64_t fallback) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], name) == 0) {
            char *end = nullptr;
            const unsigned long long value = std::strtoull(argv[i + 1], &end, 10);
            if (*end || value == 0) die(std::string("bad value for ") + name);
            return value;
        }
    return fallback;
}

// A real game, kept as a resource: played again once, it brings in every path a replay
// takes through Qt and the game.
void warmUp() {
    QFile file(":/morvane-verifier/warm-up.morvane-replay");
    if (!file.open(QIODevice::ReadOnly)) die("the warm-up game is missing");
    const Verdict v = CheckReplay(file.readAll());
    if (v.kind != Verdict::Verified) die("the warm-up game does not verify: " + v.reason);
}

bool answer(const Verdict &v) {
    const std::string text = FormatAnswer(v);
    const std::string frame = FrameHeader(std::uint32_t(text.size())) + text;
    return WriteFully(1, frame.data(), frame.size());
}

// Reads and drops n bytes of a request too large to take in.
bool skip(std::uint32_t n) {
    char buffer[64 * 1024];
    while (n > 0) {
        const std::uint32_t part = std::min<std::uint32_t>(n, sizeof buffer);
        if (!ReadFully(0, buffer, part)) return false;
        n -= part;
    }
    return true;
}
} // namespace

int main(int argc, char **argv) {
    SandboxLimits limits;
    limits.addressSpaceBytes =
        numberArgument(argc, argv, "--address-space-mb", limits.addressSpaceBytes >> 20) << 20;
    limits.cpuSeconds = numberArgument(argc, argv, "--cpu-seconds", limits.cpuSeconds);

    // The playground is a widget, never shown: no display is opened.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(quiet);
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    warmUp();
    if (const std::string problem = ApplyVerifierSandbox(limits); !problem.empty()) die(problem);
    const std::string ready = "ready=1\n";
    const std::string frame = FrameHeader(std::uint32_t(ready.size())) + ready;
    if (!WriteFully(1, frame.data(), frame.size())) _exit(0);

    QByteArray request;
    for (;;) {
        unsigned char header[4];
        if (!ReadFully(0, header, 4)) break;
        const std::uint32_t size = FrameLength(header);
        Verdict v;
        if (size > kLargestRequest) {
            if (!skip(size)) break;
            v.kind = Verdict::Unusable;
            v.reason = "the replay cannot be used: it is larger than any replay";
        } else {
            request.resize(qsizetype(size));
            if (!ReadFully(0, request.data(), size)) break;
            v = CheckReplay(request);
        }
        if (!answer(v)) break;
    }
    // Straight out: what the libraries do at exit is no business of the sandbox's.
    _exit(0);
}
