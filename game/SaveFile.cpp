/*
 * Replaces files of player data and sets damaged ones aside, turning a failed file operation into
 * a reason through FileReason. errno is cleared before each attempt, so that a value left by an
 * earlier call is not taken for the cause.
 */
#include "SaveFile.h"

#include "EnglishReasons.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

bool SaveWhole(const QString &path, const QByteArray &bytes, QString *why) {
    // Unbuffered, so that a short write (a full disk) shows here; a file not committed goes.
    QSaveFile out(path);
    const auto failed = [&](int error) {
        *why = FileReason(out, error);
        return false;
    };
    errno = 0;
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return failed(errno);
    // A short write is tried again for the rest, which then says what stopped it.
    for (qint64 done = 0, n = 0; done < bytes.size(); done += n) {
        errno = 0;
        n = out.write(bytes.constData() + done, bytes.size() - done);
        // Zero counts as a failure too, since done would not advance and the loop would not end.
        if (n <= 0) return failed(errno);
    }
    errno = 0;
    if (!out.commit()) return failed(errno);
    return true;
}

// Tries the plain stem, then the stem with -2 up to -100, and takes the first free name. A failed
// rename ends the search at once instead of trying further names.
QString KeepAside(const QString &path, QString *why) {
    const QString stem =
        path + ".damaged-" + QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss");
    QFile damaged(path);
    int error = 0;
    for (int n = 1; n <= 100; ++n) {
        const QString aside = n == 1 ? stem : QString("%1-%2").arg(stem).arg(n);
        if (QFileInfo::exists(aside)) continue;
        errno = 0;
        if (damaged.rename(aside)) return aside;
        error = errno;
        break;
    }
    *why = FileReason(damaged, error);
    return {};
}

bool KeepDamagedAside(const QString &path, QString *problem, const QString &instead) {
    QString why;
    const QString aside = KeepAside(path, &why);
    if (aside.isEmpty()) {
        *problem += ", " + why;
        return false;
    }
    qWarning("morvane: %s was damaged (%s); it is kept as %s and %s", qPrintable(path),
             qPrintable(*problem), qPrintable(aside), qPrintable(instead));
    return true;
}
