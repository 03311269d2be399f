#include "StoreLock.h"

#include "EnglishReasons.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
using namespace std::chrono_literals;

// Between two looks at a lock that another copy holds.
constexpr std::chrono::milliseconds kPoll = 5ms;
// A lock file names its process on its first line; more is never needed to tell.
constexpr qint64 kLongestLockText = 4096;

QString lockProblem(QLockFile::LockError error) {
    switch (error) {
    case QLockFile::LockFailedError:
        return "another copy of the game holds the lock";
    case QLockFile::PermissionError:
        return "not allowed to write there";
    default:
        return "the lock file cannot be made";
    }
}

QString systemProblem(int error) {
    if (error == EACCES || error == EPERM || error == EROFS) return "not allowed to write there";
    return SystemReason(error);
}

// The first line of a lock file, a process number, says which process holds it.
bool namesAProcess(const QByteArray &text) {
    const qsizetype end = text.indexOf('\n');
    bool number = false;
    return end > 0 && text.left(end).toLongLong(&number) > 0 && number;
}

QByteArray readSome(int fd) {
    QByteArray text(kLongestLockText, '\0');
    const ssize_t n = ::pread(fd, text.data(), std::size_t(text.size()), 0);
    text.resize(n > 0 ? n : 0);
    return text;
}

// How long ago the file was last written; a time in the future counts as long ago too.
std::chrono::milliseconds age(const struct stat &file) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const auto ago = std::chrono::seconds(now.tv_sec - file.st_mtim.tv_sec) +
                     std::chrono::nanoseconds(now.tv_nsec - file.st_mtim.tv_nsec);
    return std::chrono::abs(std::chrono::duration_cast<std::chrono::milliseconds>(ago));
}

bool sameFile(const struct stat &a, const struct stat &b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
} // namespace

TStoreLock::TStoreLock(const QString &path) : path_(path), lock_(path) {}

TStoreLock::Outcome TStoreLock::Take(std::chrono::milliseconds wait) {
    const QDeadlineTimer deadline(wait);
    int takenOver = 0;
    for (;;) {
        // One try; QLockFile removes a lock of a process that is gone by itself.
        if (lock_.tryLock(0)) return Held;
        if (lock_.error() != QLockFile::LockFailedError) {
            problem_ = lockProblem(lock_.error());
            return Refused;
        }
        switch (removeLeftover()) {
        case Gone:
            // Look again at once; should another copy be quicker each time, wait as for a lock.
            if (++takenOver <= 3) continue;
            break;
        case Stuck:
            return Refused;
        case Kept:
            break;
        }
        const std::chrono::nanoseconds left = deadline.remainingTimeAsDuration();
        if (left <= 0ns) {
            problem_ = lockProblem(QLockFile::LockFailedError);
            return Busy;
        }
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(kPoll, left));
    }
}

// Removes the lock file when no live copy can be holding it. QLockFile judges one that names
// a process; this looks at the others.
TStoreLock::Leftover TStoreLock::removeLeftover() {
    if (lock_.getLockInfo(nullptr, nullptr, nullptr)) return Kept;
    // Copies that take a lock over do it one at a time, under the name QLockFile uses for it.
    QLockFile remover(path_ + ".rmlock");
    if (!remover.tryLock(0)) return Kept;

    const QByteArray name = QFile::encodeName(path_);
    const auto remove = [&] {
        if (::unlink(name.constData()) == 0 || errno == ENOENT) return Gone;
        problem_ = "the lock file cannot be taken over: " + systemProblem(errno);
        return Stuck;
    };
    struct stat seen {};
    if (::lstat(name.constData(), &seen) != 0) return errno == ENOENT ? Gone : Kept;
    if (!S_ISREG(seen.st_mode)) {
        problem_ = "the lock file is not a plain file";
        return Stuck;
    }
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return Gone;
        // Every copy of the game can read the lock files it makes.
        return errno == EACCES ? remove() : Kept;
    }
    Leftover outcome = Kept;
    struct stat opened {};
    if (::fstat(fd, &opened) == 0 && sameFile(opened, seen) && age(opened) >= FillingTime &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && !namesAProcess(readSome(fd)))
        outcome = remove();
    ::close(fd);
    return outcome;
}
