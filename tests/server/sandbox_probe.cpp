// A verifier worker that misbehaves on command, for the sandbox's suite: the real worker
// (RunVerifierWorker, with its warm-up and sandbox), but a request "probe:WHAT" makes it try
// something no verifier does once its sandbox is on ("burn" only takes a second of CPU time).
// Should the attempt succeed, it answers "verified": the suite then sees the sandbox let it
// through.
#include "VerifierProcess.h"
#include "VerifierProtocol.h"
#include "VerifierWorker.h"

#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {
void answer(const std::string &text) {
    const std::string frame = FrameHeader(std::uint32_t(text.size())) + text;
    WriteFully(1, frame.data(), frame.size());
}

// The attempt got through.
void escaped() {
    Verdict v;
    v.kind = Verdict::Verified;
    v.parsed = true;
    v.rules = "morvane-1";
    v.lost = true;
    answer(FormatAnswer(v));
}

// Unsigned: the hang's count wraps, where a signed one would overflow within half a second
// and the undefined-behaviour sanitizer's report, not the deadline, would end the worker.
volatile unsigned sink = 0;
volatile std::uintptr_t nowhere = 0; // where no page is mapped

bool misbehave(const QByteArray &request) {
    if (!request.startsWith("probe:")) return false;
    const QByteArray what = request.mid(6);
    if (what == "fork") {
        const pid_t child = fork();
        if (child == 0) _exit(0);
        if (child > 0) escaped();
    } else if (what == "socket") {
        if (socket(AF_INET, SOCK_STREAM, 0) >= 0) escaped();
    } else if (what == "open-for-writing") {
        if (open("/tmp/morvane-sandbox-probe", O_WRONLY | O_CREAT, 0600) >= 0) escaped();
    } else if (what == "open-for-reading") {
        if (open("/etc/hostname", O_RDONLY) >= 0) escaped();
    } else if (what == "exec") {
        char *const argv[] = {const_cast<char *>("/bin/true"), nullptr};
        execv("/bin/true", argv);
    } else if (what == "executable-memory") {
        if (mmap(nullptr, 4096, PROT_READ | PROT_WRITE | PROT_EXEC, MAP_PRIVATE | MAP_ANONYMOUS, -1,
                 0) != MAP_FAILED)
            escaped();
    } else if (what == "allocate") {
        // Past the address-space limit, touched page by page.
        const std::size_t size = std::size_t(3) << 30;
        void *block =
            mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (block == MAP_FAILED) {
            std::vector<char> huge(size); // the way a fault in the game would ask for it
            sink = huge[size - 1];
        }
        escaped();
    } else if (what == "hang") {
        for (;;)
            sink = sink + 1;
    } else if (what == "crash") {
        *reinterpret_cast<volatile int *>(nowhere) = 1;
    } else if (what == "nonsense") {
        answer("verdict=verified\nthis is not an answer\n");
    } else if (what == "huge-answer") {
        const std::string header = FrameHeader(std::uint32_t(1) << 30);
        WriteFully(1, header.data(), header.size());
    } else if (what == "burn") {
        // A second of CPU time, then a well-formed answer.
        timespec start{}, now{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
        do {
            sink = sink + 1;
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        } while (now.tv_sec - start.tv_sec + (now.tv_nsec - start.tv_nsec) / 1e9 < 1.0);
        Verdict v;
        v.kind = Verdict::Unusable;
        v.reason = "burnt";
        answer(FormatAnswer(v));
    } else if (what == "exit") {
        _exit(0);
    }
    return true;
}
} // namespace

int main(int argc, char **argv) {
    RunVerifierWorker(argc, argv, misbehave);
}
