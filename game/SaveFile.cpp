#include "SaveFile.h"

#include <QSaveFile>

bool SaveWhole(const QString &path, const QByteArray &bytes, QString *why) {
    // Unbuffered, so that a short write (a full disk) shows here; a file not committed goes.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *why = out.errorString();
        return false;
    }
    // A short write is tried again for the rest, which then says what stopped it.
    for (qint64 done = 0, n = 0; done < bytes.size(); done += n) {
        n = out.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            *why = out.errorString();
            return false;
        }
    }
    if (!out.commit()) {
        *why = out.errorString();
        return false;
    }
    return true;
}
