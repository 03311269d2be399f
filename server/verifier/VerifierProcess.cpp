#include "VerifierProcess.h"

const char *VerdictKindName(Verdict::Kind kind) {
    switch (kind) {
    case Verdict::Verified:
        return "verified";
    case Verdict::Differs:
        return "differs";
    case Verdict::Unusable:
        return "unusable";
    case Verdict::CouldNotVerify:
        break;
    }
    return "could not verify";
}

VerifierProcess::VerifierProcess(Options options) : options_(std::move(options)) {}

VerifierProcess::~VerifierProcess() = default;

// The worker is not there yet: nothing is verified.
Verdict VerifierProcess::Verify(const std::string &, int) {
    Verdict verdict;
    verdict.reason = "could not be verified";
    return verdict;
}
