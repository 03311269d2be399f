#pragma once

// What a verifier worker may still do once it has started: read its standard input, write
// its standard output and error, use memory within a bound, and nothing else. A replay is
// data from anyone; should one find a fault in the reader or the game, what runs has no
// file, socket, process or program to turn to, and the kernel kills it at the first call
// outside the list.

#include <cstdint>
#include <string>

struct SandboxLimits {
    // Not applied in a build with AddressSanitizer (see VerifierSandbox.cpp).
    std::uint64_t addressSpaceBytes = std::uint64_t(1) << 30;
    // CPU seconds over the worker's whole life: a backstop behind the server's deadlines.
    std::uint64_t cpuSeconds = 3600;
};

// Applies the limits, then the system call filter, to the calling process, which must have
// one thread. Its requests come in on 0, answers go out on 1, a last word on 2; the server
// starts it with no other descriptor of its own (Qt's eventfd is all it opens). Returns
// an empty text, or what could not be applied (the caller then ends: a worker never runs
// without its sandbox).
std::string ApplyVerifierSandbox(const SandboxLimits &limits);

// The names of the system calls the filter lets through, for the report and the tests.
const char *const *VerifierSandboxAllowedCalls();
