/*
 * Keeps replay files in one folder and decides which names may become paths there. Writing and
 * removing the last game go through PathOf, which refuses other names. Cleanup must follow the
 * write of the table, since it deletes entries absent from the given set.
 */
#include "KeptReplays.h"

#include "SaveFile.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

namespace {
const QRegularExpression &entryForm() {
    // Ten digits hold the largest int of seconds, 2147483647; the anchors leave no room for a
    // separator or "..".
    static const QRegularExpression form(
        QRegularExpression::anchoredPattern("[0-9]{8}-[0-9]{6}-[0-9]{1,10}s-[0-9a-f]{8}\\.morvane-"
                                            "replay"));
    return form;
}

// A replay being written has a name of its own until it is complete: the replay's name and
// six letters or digits (QSaveFile's, where the file system cannot make a file without one).
const QRegularExpression &halfWrittenForm() {
    static const QRegularExpression form(QRegularExpression::anchoredPattern(
        "[0-9A-Za-z_-]{1,64}\\.morvane-replay\\.[0-9A-Za-z]{6}"));
    return form;
}
} // namespace

TKeptReplays::TKeptReplays(const QString &folder) : folder_(folder + "/replays") {}

bool TKeptReplays::IsEntryName(const QString &name) {
    return name.size() <= LongestName && entryForm().match(name).hasMatch();
}

QString TKeptReplays::NewEntryName(int seconds, const QDateTime &date) {
    return QString("%1-%2s-%3%4")
        .arg(date.toString("yyyyMMdd-HHmmss"))
        .arg(seconds)
        .arg(QRandomGenerator::system()->generate(), 8, 16, QChar('0'))
        .arg(Extension);
}

QString TKeptReplays::PathOf(const QString &name) const {
    // A refused name gives an empty path, which Write reports as a failure.
    if (name != LastGameName && !IsEntryName(name)) return {};
    return folder_ + "/" + name;
}

bool TKeptReplays::Write(const QString &name, const QByteArray &bytes, QString *why) const {
    const QString path = PathOf(name);
    if (path.isEmpty()) {
        *why = "not a name of a replay";
        return false;
    }
    if (!QDir().mkpath(folder_)) {
        *why = "the folder cannot be made";
        return false;
    }
    return SaveWhole(path, bytes, why);
}

void TKeptReplays::RemoveLastGame() const {
    QFile::remove(PathOf(LastGameName));
}

void TKeptReplays::RemoveLeftovers(const QSet<QString> &named) const {
    const QStringList names =
        QDir(folder_).entryList({"*" + Extension, "*" + Extension + ".*"}, QDir::Files);
    for (const QString &name : names) {
        // An entry goes when the table does not name it, any other file only when its name is
        // half-written, so unfamiliar files stay.
        const bool leftover =
            IsEntryName(name) ? !named.contains(name) : halfWrittenForm().match(name).hasMatch();
        if (leftover) QFile::remove(folder_ + "/" + name);
    }
}
