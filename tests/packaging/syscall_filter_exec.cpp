// Runs a program under a system call filter like the one systemd puts on a service: the calls
// named in a file (one a line) are allowed, any other fails with EPERM, as with
// SystemCallErrorNumber=EPERM. With --deny-write-execute also as MemoryDenyWriteExecute=yes:
// no mapping both writable and executable, and no mprotect() to executable.
//   syscall_filter_exec [--deny-write-execute] ALLOWED-CALLS-FILE PROGRAM [ARGUMENTS...]
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <seccomp.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

int main(int argc, char **argv) {
    bool denyWriteExecute = false;
    if (argc > 1 && std::string(argv[1]) == "--deny-write-execute") {
        denyWriteExecute = true;
        ++argv;
        --argc;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: syscall_filter_exec ALLOWED-CALLS-FILE PROGRAM [ARGS...]\n");
        return 2;
    }
    std::ifstream names(argv[1]);
    if (!names) {
        std::fprintf(stderr, "syscall_filter_exec: cannot read %s\n", argv[1]);
        return 2;
    }
    scmp_filter_ctx filter = seccomp_init(SCMP_ACT_ERRNO(EPERM));
    if (!filter) return 2;
    int allowed = 0;
    for (std::string name; std::getline(names, name);) {
        const int call = seccomp_syscall_resolve_name(name.c_str());
        if (call == __NR_SCMP_ERROR) continue; // not on this architecture
        int rc = 0;
        if (denyWriteExecute && (call == SCMP_SYS(mmap) || call == SCMP_SYS(mmap2))) {
            // Any protection but writable and executable at once.
            for (const scmp_datum_t protection : {0, PROT_WRITE, PROT_EXEC})
                rc |= seccomp_rule_add(
                    filter, SCMP_ACT_ALLOW, call, 1,
                    SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_WRITE | PROT_EXEC, protection));
        } else if (denyWriteExecute &&
                   (call == SCMP_SYS(mprotect) || call == SCMP_SYS(pkey_mprotect))) {
            rc = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 1,
                                  SCMP_A2(SCMP_CMP_MASKED_EQ, PROT_EXEC, 0));
        } else {
            rc = seccomp_rule_add(filter, SCMP_ACT_ALLOW, call, 0);
        }
        if (rc == 0) ++allowed;
    }
    // libseccomp sets no_new_privs first, as NoNewPrivileges=yes does.
    const int rc = seccomp_load(filter);
    seccomp_release(filter);
    if (rc != 0) {
        std::fprintf(stderr, "syscall_filter_exec: cannot load the filter: %s\n",
                     std::strerror(-rc));
        return 2;
    }
    std::fprintf(stderr, "syscall_filter_exec: %d calls allowed\n", allowed);
    execv(argv[2], argv + 2);
    std::fprintf(stderr, "syscall_filter_exec: cannot run %s: %s\n", argv[2], std::strerror(errno));
    return 2;
}
