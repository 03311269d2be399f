#include "VerifierSandbox.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <seccomp.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

// The sanitized build (MORVANE_SANITIZE: address and undefined-behaviour sanitizers): the
// address sanitizer's shadow memory takes terabytes of address space before main, so no
// bound on it can apply; and the runtimes make calls of their own (a pipe to test whether
// memory can be read, an alternate signal stack at exit), let through there and only there,
// with room for their descriptors.
// What the sandbox's suite tries (processes, sockets, files, programs, code) stays denied.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

namespace {
// Calls taken as they are: memory, a futex, time, signals' returns and ending. strace -f of
// a worker verifying real games, short and of 3001 balls, shows brk, mmap and munmap (glibc's
// malloc), read, write and exit_group after the sandbox is on, in one thread; the rest is
// what glibc may call on the same paths (a larger block moved, a lock, the clock without
// its vDSO).
const char *const kPlainCalls[] = {
    "brk",        "munmap",       "mremap",          "madvise",       "futex", "exit",
    "exit_group", "rt_sigreturn", "restart_syscall", "clock_gettime", nullptr,
};
const char *const kSanitizerCalls[] = {
    "pipe2",       "pipe",           "close",        "sigaltstack", "getpid",          "gettid",
    "sched_yield", "rt_sigprocmask", "rt_sigaction", "nanosleep",   "clock_nanosleep", nullptr,
};
// Also allowed, with their arguments bound (see below).
const char *const kBoundCalls[] = {"read", "write", "mmap", "mprotect", nullptr};

std::vector<const char *> allNames() {
    std::vector<const char *> names;
    for (const char *const *n = kPlainCalls; *n; ++n)
        names.push_back(*n);
    for (const char *const *n = kBoundCalls; *n; ++n)
        names.push_back(*n);
    if (kSanitized)
        for (const char *const *n = kSanitizerCalls; *n; ++n)
            names.push_back(*n);
    names.push_back(nullptr);
    return names;
}

std::string failed(const char *what, int error) {
    return std::string(what) + ": " + std::strerror(error);
}

// Qt's event dispatcher wakes itself through an eventfd when an event is posted (a
// deleteLater): writes to it are let through, and only to it.
std::vector<int> eventDescriptors() {
    std::vector<int> found;
    if (DIR *dir = opendir("/proc/self/fd")) {
        while (const dirent *entry = readdir(dir)) {
            const std::string path = std::string("/proc/self/fd/") + entry->d_name;
            char target[64] = {};
            const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
            if (n > 0 && std::strcmp(target, "anon_inode:[eventfd]") == 0)
                found.push_back(std::atoi(entry->d_name));
        }
        closedir(dir);
    }
    return found;
}

std::string limit(int resource, rlim_t value, const char *name) {
    const rlimit l{value, value};
    if (setrlimit(resource, &l) != 0) return failed(name, errno);
    return {};
}

std::string filter(const std::vector<int> &eventFds) {
    scmp_filter_ctx ctx = seccomp_init(SCMP_ACT_KILL_PROCESS);
    if (!ctx) return "seccomp_init failed";
    int rc = 0;
    for (const char *const *name = kPlainCalls; *name && rc == 0; ++name) {
        const int call = seccomp_syscall_resolve_name(*name);
        if (call == __NR_SCMP_ERROR) continue; // not on this architecture
        rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0);
    }
    if (kSanitized) {
        for (const char *const *name = kSanitizerCalls; *name && rc == 0; ++name) {
            const int call = seccomp_syscall_resolve_name(*name);
            if (call != __NR_SCMP_ERROR) rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, call, 0);
        }
        // The runtime's own pipes, whatever their numbers.
        if (rc == 0) rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(read), 0);
        if (rc == 0) rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(write), 0);
    }
    // Only the pipes: requests in on 0, answers out on 1, a last word on 2.
    if (rc == 0)
        rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(read), 1, SCMP_A0(SCMP_CMP_EQ, 0));
    if (rc == 0)
        rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, 1));
    if (rc == 0)
        rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(write), 1, SCMP_A0(SCMP_CMP_EQ, 2));
    for (int fd : eventFds)
        if (rc == 0)
            rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(write), 1,
                                  SCMP_A0(SCMP_CMP_EQ, scmp_datum_t(fd)));
    // Memory, never executable: no new code can be mapped or made to run.
    if (rc == 0)
        rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(mmap), 1,
                              SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    if (rc == 0)
        rc = seccomp_rule_add(ctx, SCMP_ACT_ALLOW, SCMP_SYS(mprotect), 1,
                              SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
    if (rc == 0) rc = seccomp_load(ctx);
    seccomp_release(ctx);
    if (rc != 0) return failed("the system call filter", -rc);
    return {};
}
} // namespace

const char *const *VerifierSandboxAllowedCalls() {
    static const std::vector<const char *> names = allNames();
    return names.data();
}

std::string ApplyVerifierSandbox(const SandboxLimits &limits) {
    const std::vector<int> eventFds = eventDescriptors();
    std::string problem;
    // RLIMIT_NOFILE 0: no new descriptor, while those open stay usable.
    // (The sanitizers' runtime opens its pipes even so.)
    if (problem.empty()) problem = limit(RLIMIT_NOFILE, kSanitized ? 64 : 0, "RLIMIT_NOFILE");
    if (problem.empty()) problem = limit(RLIMIT_NPROC, 0, "RLIMIT_NPROC");
    if (problem.empty()) problem = limit(RLIMIT_FSIZE, 0, "RLIMIT_FSIZE");
    if (problem.empty()) problem = limit(RLIMIT_CORE, 0, "RLIMIT_CORE");
    if (problem.empty() && !kSanitized)
        problem = limit(RLIMIT_AS, limits.addressSpaceBytes, "RLIMIT_AS");
    if (problem.empty()) {
        // The soft limit sends SIGXCPU, which kills; the hard one a second later SIGKILL.
        const rlimit cpu{limits.cpuSeconds, limits.cpuSeconds + 1};
        if (setrlimit(RLIMIT_CPU, &cpu) != 0) problem = failed("RLIMIT_CPU", errno);
    }
    if (!problem.empty()) return problem;
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) return failed("PR_SET_DUMPABLE", errno);
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return failed("PR_SET_NO_NEW_PRIVS", errno);
    return filter(eventFds);
}
