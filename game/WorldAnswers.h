#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <optional>

// The world table's answers, read as untrusted bytes: every field is checked for its type and
// form, texts are cut to a length a window shows and cleared of control characters; anything
// else makes the answer unusable (nullopt), never a fault of the game.

struct TWorldTicket {
    QByteArray Id; // 32 hex digits
    std::uint64_t Seed = 0;
    QDateTime Expires;
};

struct TWorldRun {
    QByteArray Run; // 32 hex digits
    QString State;  // awaiting-replay, queued, board, offline, clock, no-start, refused, ...
    QString Reason;
    int Seconds = 0;
    int Objects = 0;
    QDateTime Date;
    bool OnBoard = false;
};

struct TBoardEntry {
    int Rank = 0;
    QString Name;
    int Seconds = 0;
    int Objects = 0;
    QDateTime Date;
    QString Replay; // /v1/replays/<32 hex>, or empty
};

struct TWorldError {
    QString Code;
    QString Message;
};

std::optional<TWorldTicket> ParseTicketAnswer(const QByteArray &body);
std::optional<TWorldRun> ParseRunAnswer(const QByteArray &body);
std::optional<QList<TWorldRun>> ParseRunsAnswer(const QByteArray &body);
std::optional<QList<TBoardEntry>> ParseBoardAnswer(const QByteArray &body);
// The name the server registered, from {"key", "name"}.
std::optional<QString> ParsePlayerAnswer(const QByteArray &body);
// {"error": {"code", "message"}}; empty code when the body is not one.
TWorldError ParseErrorAnswer(const QByteArray &body);
// A text from the server made fit to show: no control characters, at most `longest` long.
QString ShownText(const QString &text, int longest = 200);
