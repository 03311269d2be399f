#pragma once

#include <QLockFile>
#include <QString>
#include <chrono>

// The lock under which one copy of the game at a time reads, merges and writes a file of
// player data: a QLockFile. A copy holds it for the few milliseconds of a write, so it is
// waited for only briefly, and a lock file that no live copy can be holding is taken over at
// once instead of after QLockFile's 30 seconds:
// - one naming a process that is gone (QLockFile's own rule);
// - one without a process in it, empty or cut short, that no process has open under
//   flock(2). A copy makes its lock file empty, locks it, then writes its process into it;
//   so such a file is left alone for FillingTime after it was made;
// - one the game cannot read, which no copy of the game makes.
class TStoreLock {
  public:
    enum Outcome {
        Held,    // ours until the object goes
        Busy,    // another copy holds it, or may: worth trying again soon
        Refused, // it cannot be made or taken over here (permissions, a full disk...)
    };

    // What a copy needs at most between making its lock file and filling it in.
    static constexpr std::chrono::milliseconds FillingTime{1000};

    explicit TStoreLock(const QString &path);
    TStoreLock(const TStoreLock &) = delete;
    TStoreLock &operator=(const TStoreLock &) = delete;

    // Tries to take the lock, waiting at most `wait` for a copy that holds it.
    Outcome Take(std::chrono::milliseconds wait);
    // Why the lock was not taken.
    QString Problem() const { return problem_; }

  private:
    enum Leftover {
        Gone,  // taken over, or gone by itself: look again at once
        Kept,  // a live copy may hold it
        Stuck, // no live copy holds it, and it cannot be removed
    };
    Leftover removeLeftover();

    QString path_;
    QLockFile lock_;
    QString problem_;
};
