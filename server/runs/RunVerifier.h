#pragma once

#include "VerifierProcess.h"

#include <memory>
#include <string>

// What a verifier thread asks: re-simulate this replay. The server's own is a sandboxed
// morvane-verifier worker; the queue's tests put a scripted one in its place.
class RunVerifier {
  public:
    virtual ~RunVerifier() = default;
    virtual Verdict Verify(const std::string &replayBytes, int claimedSeconds) = 0;
};

class WorkerVerifier : public RunVerifier {
  public:
    explicit WorkerVerifier(VerifierProcess::Options options) : process_(std::move(options)) {}
    Verdict Verify(const std::string &replayBytes, int claimedSeconds) override {
        return process_.Verify(replayBytes, claimedSeconds);
    }

  private:
    VerifierProcess process_;
};
