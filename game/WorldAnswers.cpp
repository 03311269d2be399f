/*
 * Turns the JSON bodies of the server's answers into plain structs. The parsers take the top
 * object through objectOf, then pass its fields to shared checks for hex, counts, dates and shown
 * text. A bad identifier, state, count or seed gives nullopt, while a bad date, reason or replay
 * path only leaves that field invalid or empty. ParseErrorAnswer has no nullopt and reports an
 * unusable body as an empty code.
 */
#include "WorldAnswers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {
std::optional<QJsonObject> objectOf(const QByteArray &body) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    return document.object();
}

// Lower-case digits only: an upper-case A to F is refused.
bool isHex(const QString &text, int length) {
    static const QRegularExpression hex("^[0-9a-f]*$");
    return text.size() == length && hex.match(text).hasMatch();
}

// A count as JSON has it: a whole number from 0 to `most`; -1 when it is not one.
int countOf(const QJsonValue &value, int most = 100000000) {
    // A missing field is not a double either, so it ends as -1 and the callers refuse it.
    if (!value.isDouble()) return -1;
    const double d = value.toDouble();
    // The range is tested first, so the cast to qint64 cannot overflow; 2.5 is cast to 2, differs
    // from itself and gives -1.
    if (d < 0 || d > most || d != double(qint64(d))) return -1;
    return int(d);
}

// A missing or malformed date gives an invalid QDateTime, which does not refuse the answer.
QDateTime dateOf(const QJsonValue &value) {
    return QDateTime::fromString(value.toString(), Qt::ISODate);
}

std::optional<TWorldRun> runOf(const QJsonObject &o) {
    static const QRegularExpression state("^[a-z-]{1,32}$");
    TWorldRun run;
    run.Run = o.value("run").toString().toLatin1();
    run.State = o.value("state").toString();
    run.Seconds = countOf(o.value("seconds"));
    run.Objects = countOf(o.value("objects"));
    if (!isHex(QString::fromLatin1(run.Run), 32) || !state.match(run.State).hasMatch() ||
        run.Seconds < 0 || run.Objects < 0)
        return std::nullopt;
    // From here on nothing refuses the run: a missing reason is empty and a missing on_board is
    // false.
    run.Reason = ShownText(o.value("reason").toString());
    run.Date = dateOf(o.value("date"));
    run.OnBoard = o.value("on_board").toBool();
    return run;
}

std::optional<TBoardEntry> entryOf(const QJsonValue &value) {
    static const QRegularExpression replay("^/v1/replays/[0-9a-f]{32}$");
    const QJsonObject o = value.toObject();
    TBoardEntry entry;
    entry.Rank = countOf(o.value("rank"));
    entry.Seconds = countOf(o.value("seconds"));
    entry.Objects = countOf(o.value("objects"));
    entry.Name = ShownText(o.value("name").toString(), 24);
    if (!value.isObject() || entry.Rank < 1 || entry.Seconds < 0 || entry.Objects < 0 ||
        entry.Name.isEmpty())
        return std::nullopt;
    entry.Date = dateOf(o.value("date"));
    const QString path = o.value("replay").toString();
    // Another path leaves Replay empty and the entry still stands.
    if (replay.match(path).hasMatch()) entry.Replay = path;
    return entry;
}
} // namespace

QString ShownText(const QString &text, int longest) {
    QString shown;
    // Characters are dropped before the cut, so they do not use up the permitted length.
    for (const QChar c : text)
        if (c.category() != QChar::Other_Control && c.category() != QChar::Other_Format) shown += c;
    return shown.left(longest);
}

std::optional<TWorldTicket> ParseTicketAnswer(const QByteArray &body) {
    static const QRegularExpression digits("^[0-9]{1,20}$");
    const std::optional<QJsonObject> o = objectOf(body);
    if (!o) return std::nullopt;
    const QString id = o->value("ticket").toString();
    const QString seed = o->value("seed").toString();
    bool ok = false;
    // Twenty digits can exceed 64 bits: 99999999999999999999 fits the pattern but leaves ok false.
    // A seed sent as a JSON number is refused, as toString gives an empty text for it.
    const std::uint64_t value = seed.toULongLong(&ok);
    if (!isHex(id, 32) || !digits.match(seed).hasMatch() || !ok) return std::nullopt;
    return TWorldTicket{id.toLatin1(), value, dateOf(o->value("expires"))};
}

std::optional<TWorldRun> ParseRunAnswer(const QByteArray &body) {
    const std::optional<QJsonObject> o = objectOf(body);
    if (!o) return std::nullopt;
    return runOf(*o);
}

std::optional<QList<TWorldRun>> ParseRunsAnswer(const QByteArray &body) {
    const std::optional<QJsonObject> o = objectOf(body);
    if (!o || !o->value("runs").isArray()) return std::nullopt;
    QList<TWorldRun> runs;
    for (const QJsonValue &value : o->value("runs").toArray()) {
        const std::optional<TWorldRun> run = runOf(value.toObject());
        // One bad run refuses the whole list, not just itself.
        if (!run) return std::nullopt;
        runs.append(*run);
        // Entries after the hundredth are neither kept nor checked.
        if (runs.size() >= 100) break;
    }
    return runs;
}

std::optional<QList<TBoardEntry>> ParseBoardAnswer(const QByteArray &body) {
    const std::optional<QJsonObject> o = objectOf(body);
    if (!o || !o->value("entries").isArray()) return std::nullopt;
    QList<TBoardEntry> entries;
    for (const QJsonValue &value : o->value("entries").toArray()) {
        const std::optional<TBoardEntry> entry = entryOf(value);
        if (!entry) return std::nullopt;
        entries.append(*entry);
        if (entries.size() >= 100) break;
    }
    return entries;
}

std::optional<QString> ParsePlayerAnswer(const QByteArray &body) {
    const std::optional<QJsonObject> o = objectOf(body);
    if (!o || !o->value("name").isString()) return std::nullopt;
    // The name may come out empty here, which is not nullopt.
    return ShownText(o->value("name").toString(), 24);
}

TWorldError ParseErrorAnswer(const QByteArray &body) {
    static const QRegularExpression code("^[a-z-]{1,40}$");
    const std::optional<QJsonObject> o = objectOf(body);
    if (!o) return {};
    const QJsonObject error = o->value("error").toObject();
    const QString name = error.value("code").toString();
    // Without a well-formed code the message is dropped as well.
    if (!code.match(name).hasMatch()) return {};
    return {name, ShownText(error.value("message").toString())};
}
