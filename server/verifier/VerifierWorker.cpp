#include "VerifierWorker.h"

#include "ReplayCheck.h"
#include "VerifierProtocol.h"
#include "VerifierSandbox.h"

#include <QApplication>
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

// The last one given counts: a caller's own arguments come after the server's.
std::uint64_t numberArgument(int argc, char **argv, const char *name, std::uint64_t fallback) {
    for (int i = argc - 2; i >= 1; --i)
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

} // namespace

void RunVerifierWorker(int argc, char **argv, const RequestHook &hook) {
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
        if (size > kLargestRequest) {
            Verdict v;
            v.kind = Verdict::Unusable;
            v.reason = "the replay cannot be used: it is larger than any replay";
            answer(v);
            break;
        }
        request.resize(qsizetype(size));
        if (!ReadFully(0, request.data(), size)) break;
        if (hook && hook(request)) continue;
        if (!answer(CheckReplay(request))) break;
    }
    // Straight out: what the libraries do at exit is no business of the sandbox's.
    _exit(0);
}
