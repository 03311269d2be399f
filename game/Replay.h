#pragma once

// A replay: one game's inputs, not its pictures. Re-simulated from its seed with the same
// inputs at the same places between the ticks, the game plays again exactly; the hash of the
// game's state at every clock second shows at once where a re-simulation parts from it.
//
// The file, all numbers little-endian; "varint" is an unsigned LEB128 number of at most ten
// bytes, "zigzag" a signed number folded into a varint (0, -1, 1, -2 ... as 0, 1, 2, 3 ...):
//
//   magic          8 bytes  89 4D 4F 52 56 52 50 0A ("\x89MORVRP\n")
//   format         2 bytes  the version of this layout, 1
//   reserved       2 bytes  0
//   checksum       4 bytes  CRC-32 (the polynomial of zlib and PNG) of all bytes after it, from
//                           byte 16 to the end of the file
//   game version   varint length (at most 64), then that many bytes of UTF-8: the game that
//                  recorded it ("1.0.0")
//   rules          varint length (at most 64), then that many bytes of UTF-8: the rules it was
//                  played under (kReplayRules). A game re-simulates only the rules it knows;
//                  other rules are refused by name.
//   seed           8 bytes  the game's random numbers, rules' and picture's, start from it
//   start          varint flags (1: god mode on, 2: colour flash on), zigzag marker x,
//                  zigzag marker y, varint client width, varint client height (1 to 2048 each)
//   result         varint seconds, varint objects (5 to 3001), varint ticks (timer ticks the
//                  schedule ran in the game), varint end (1: lost, 2: the playground was
//                  closed)
//   counts         varint events, varint pointer changes, varint chunks: the events and the
//                  pointer changes of all chunks together, and the chunks that follow
//   chunks         each a varint, the size in bytes of the rest of the chunk; there, a varint
//                  size uncompressed (1 byte to 1 MiB), then to the chunk's end a zlib stream
//                  (RFC 1950, as zlib's compress() writes it) of that many bytes. The chunks
//                  hold the events and pointer changes in the order they happened, cut as they
//                  were recorded
//   hashes         8 bytes for each clock second of the result: the state hash (GameStateHash)
//                  after that second's clock tick, from the first second; the file ends after
//                  the last
//
// A chunk, once uncompressed:
//   varint events n, varint pointer changes m, then seven varints: the byte length of each
//   column below, which together take the rest of the chunk; then the columns one after the
//   other, in this order. A column holds one field of every record of the chunk, so that each
//   field compresses among its own kind.
//     event ticks    n varints: timer ticks run since the event before (the first of the game
//                    from 0)
//     event times    n varints: milliseconds of game time since the event before (the first
//                    of the game from 0)
//     event kinds    n bytes: 1 click, 2 key, 3 pointer move, 4 the pointer left the
//                    playground, 5 a clock tick and 6 a ball's tick run outside the schedule
//                    (TReplayEvent::Kind)
//     event data     for each event in turn, by its kind: a key a varint, the UTF-16 character
//                    typed; a move zigzag x and zigzag y, each from the move before (the first
//                    of the game from the marker at the start); a ball's tick a varint index
//                    into the table of balls; the others nothing
//     change reads   m varints: pointer readings since the change before (the first of the
//                    game from 0), at least 1
//     change x       m zigzag: from the pointer's value before (the first of the game from the
//                    marker)
//     change y       m zigzag: likewise
//
// Deltas run on across chunks. A chunk may hold no event or no pointer change. A reader
// checks every length and count against what is there before it allocates, and refuses a
// file at the first fault.

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>

// The rules a replay was played under. Whatever changes how a game plays from the same
// inputs (the ball, the clock, the pointer test, the random numbers, the order of the ticks)
// takes a new name here, and replays of older rules are refused by it, unless the game still
// plays them as they were.
inline const QString kReplayRules = "morvane-2";
// The first rules, played as they were: god mode switched off with the pointer outside the
// playground let the game go on until the pointer came back and left again.
inline const QString kFirstReplayRules = "morvane-1";
inline constexpr int kReplayFormat = 1;
// The largest replay file read: about twenty hours of play with the pointer always moving.
inline constexpr qint64 kLargestReplay = 64 * 1024 * 1024;

// What the rules and the picture depend on when a game starts.
struct TReplayStart {
    bool GodMode = false;
    bool RandomColours = false;
    int MarkerX = 0, MarkerY = 0;
    int ClientWidth = 0, ClientHeight = 0;
    friend bool operator==(const TReplayStart &, const TReplayStart &) = default;
};

enum class TGameEnd : std::uint8_t { Lost = 1, Closed = 2 };

struct TReplayResult {
    int Seconds = 0;
    int Objects = 0;
    std::uint64_t Ticks = 0; // timer ticks the schedule ran in the game, up to its end
    TGameEnd End = TGameEnd::Lost;
    friend bool operator==(const TReplayResult &, const TReplayResult &) = default;
};

// Something from outside that reached the playground between two ticks.
struct TReplayEvent {
    enum Kind : std::uint8_t {
        Click = 1,
        Key = 2,   // A: the character typed
        Move = 3,  // A, B: where the pointer moved, in client coordinates
        Leave = 4, // the pointer left the playground
        // A tick run outside the timers' schedule, as the game's tests do (a live game never
        // has these).
        ClockTick = 5,
        BallTick = 6, // A: the index of the ball in the table
    };
    Kind kind = Click;
    std::uint64_t tick = 0; // timer ticks of the schedule run before it, since the start
    std::int64_t ms = 0;    // game time, in milliseconds since the start
    int A = 0, B = 0;
    friend bool operator==(const TReplayEvent &, const TReplayEvent &) = default;
};

// The pointer as the rules read it took a new value at this reading.
struct TPointerChange {
    std::uint64_t read = 0; // readings since the start, this one included
    int X = 0, Y = 0;
    friend bool operator==(const TPointerChange &, const TPointerChange &) = default;
};

// A whole replay, its events and pointer changes kept compressed.
struct TReplay {
    QString GameVersion;
    QString Rules;
    std::uint64_t Seed = 0;
    TReplayStart Start;
    TReplayResult Result;
    QList<QByteArray> Chunks; // as in the file
    qint64 Events = 0;
    qint64 PointerChanges = 0;
    QList<std::uint64_t> SecondHashes; // one for each clock second, from the first
};

// Builds a replay as a game is played: records go into a chunk that is compressed once it
// has grown to ChunkBytes, so that a long game keeps little in memory.
class TReplayBuilder {
  public:
    static constexpr int ChunkBytes = 64 * 1024;

    explicit TReplayBuilder(const TReplayStart &start);
    ~TReplayBuilder();
    TReplayBuilder(const TReplayBuilder &) = delete;
    TReplayBuilder &operator=(const TReplayBuilder &) = delete;

    void AddEvent(const TReplayEvent &event);
    void AddPointerChange(const TPointerChange &change);
    void AddSecondHash(std::uint64_t hash) { replay_.SecondHashes.append(hash); }
    // The replay so far, with the given result.
    TReplay Finish(std::uint64_t seed, const TReplayResult &result);

  private:
    struct Chunk;
    void flushChunk();

    TReplay replay_;
    std::unique_ptr<Chunk> chunk_;
    // Where the deltas stand.
    std::uint64_t tick_ = 0;
    std::int64_t ms_ = 0;
    int moveX_ = 0, moveY_ = 0;
    std::uint64_t read_ = 0;
    int pointerX_ = 0, pointerY_ = 0;
};

// Reads the events of a replay in order, one chunk uncompressed at a time.
class TReplayEvents {
  public:
    explicit TReplayEvents(const TReplay &replay);
    ~TReplayEvents();
    // The next event; false at the end or at a fault in the data (see Problem).
    bool Next(TReplayEvent &event);
    const QString &Problem() const;

  private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

// Reads the pointer changes of a replay in order.
class TPointerChanges {
  public:
    explicit TPointerChanges(const TReplay &replay);
    ~TPointerChanges();
    bool Next(TPointerChange &change);
    const QString &Problem() const;

  private:
    struct Reader;
    std::unique_ptr<Reader> reader_;
};

// What a replay file holds, as far as this game can tell.
struct TReplayFile {
    enum Kind {
        Usable,
        Damaged,    // not a replay, cut short, altered or with values no game has
        Newer,      // a later layout of the file: written by a newer game
        OtherRules, // played under rules this game does not know
        Unreadable, // cannot be opened or read
    };
    Kind kind = Damaged;
    TReplay replay;  // when usable
    QString problem; // what is wrong with it, for a message
};

QByteArray FormatReplay(const TReplay &replay);
// Parses a replay and checks all of it (every chunk is uncompressed once to check it).
TReplayFile ParseReplay(const QByteArray &bytes);
// Reads and parses a file; one larger than kLargestReplay is refused unread.
TReplayFile ReadReplay(const QString &path);
