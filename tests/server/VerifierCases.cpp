/*
 * Turns a file's bytes into a replay, and a replay into an altered one. Rebuilt takes the events
 * apart and feeds them through a fresh builder, while SecondsEditedInPlace patches a single byte
 * of the file itself. Both helpers that need valid input stop the program when it does not fit,
 * rather than return a doubtful case.
 */
#include "VerifierCases.h"

#include "ReplayMutator.h"

#include <QtGlobal>

TReplay ReplayIn(const QByteArray &bytes) {
    const TReplayFile file = ParseReplay(bytes);
    if (file.kind != TReplayFile::Usable)
        qFatal("not a usable replay: %s", qPrintable(file.problem));
    return file.replay;
}

TReplay Rebuilt(const TReplay &replay,
                const std::function<void(QList<TReplayEvent> &, QList<TPointerChange> &)> &edit) {
    QList<TReplayEvent> events;
    QList<TPointerChange> changes;
    TReplayEvents eventReader(replay);
    for (TReplayEvent e; eventReader.Next(e);)
        events.append(e);
    TPointerChanges changeReader(replay);
    for (TPointerChange p; changeReader.Next(p);)
        changes.append(p);
    edit(events, changes);
    TReplayBuilder builder(replay.Start);
    for (const TReplayEvent &e : std::as_const(events))
        builder.AddEvent(e);
    for (const TPointerChange &p : std::as_const(changes))
        builder.AddPointerChange(p);
    for (std::uint64_t hash : replay.SecondHashes)
        builder.AddSecondHash(hash);
    TReplay rebuilt = builder.Finish(replay.Seed, replay.Result);
    // Finish is handed only the seed and the result, so the version and rules are copied over
    // afterwards.
    rebuilt.GameVersion = replay.GameVersion;
    rebuilt.Rules = replay.Rules;
    return rebuilt;
}

QByteArray SecondsEditedInPlace(const QByteArray &file) {
    TReplay longer = ReplayIn(file);
    // Formatting the replay with its seconds as they are and one higher shows where they are
    // stored.
    const QByteArray before = FormatReplay(longer);
    ++longer.Result.Seconds;
    const QByteArray after = FormatReplay(longer);
    // The first byte after the checksum that differs holds the seconds.
    qsizetype at = 16;
    while (at < before.size() && before[at] == after[at])
        ++at;
    // The offset holds for `file` only if formatting reproduces it byte for byte. A byte of 0x7E
    // may still become 0x7F; anything higher is refused.
    if (before != file || at == before.size() || quint8(before[at]) >= 0x7F)
        qFatal("SecondsEditedInPlace: the seconds are not one byte here");
    QByteArray edited = file;
    edited[at] = char(edited[at] + 1);
    FixChecksum(edited);
    return edited;
}
