/*
 * Builds, stores and reads back replays. TReplayBuilder appends events and pointer changes as
 * differences to seven byte columns, and compresses the columns into a chunk once they reach
 * ChunkBytes; Finish adds the seed and the result. FormatReplay writes the chunks behind a
 * checksummed header, and ParseReplay unpacks them and walks their records before it calls a
 * replay usable. TReplayEvents and TPointerChanges each walk the chunks separately, adding the
 * differences up from the same starting values, so the writing and the reading side must change
 * together.
 */
#include "Replay.h"

#include "EnglishReasons.h"
#include "GameState.h"

#include <QFile>
#include <array>
#include <cerrno>
#include <zlib.h>

namespace {
constexpr std::array<char, 8> kMagic{'\x89', 'M', 'O', 'R', 'V', 'R', 'P', '\n'};
// Eight bytes of magic, two of format, two reserved and four of checksum. The checksum covers what
// follows these sixteen bytes.
constexpr qint64 kHeaderBytes = 16;
constexpr qint64 kChecksumAt = 12;
// The limit for one chunk uncompressed. The builder flushes at ChunkBytes, which has to stay well
// below this, or the reader would refuse the game's own replays.
constexpr qint64 kLargestChunk = 1024 * 1024;
// All chunks together, uncompressed: a file made to unpack to much more would take long to
// check, though it were small.
constexpr qint64 kLargestUnpacked = 256 * 1024 * 1024;
constexpr std::uint64_t kLongestText = 64;
constexpr int kLargestClient = 2048;
// No delta in a real game comes near these; they keep every sum far from overflowing.
constexpr std::uint64_t kLargestStep = std::uint64_t(1) << 40;
constexpr std::int64_t kFarthest = std::int64_t(1) << 30; // a coordinate, either way
constexpr std::uint64_t kMostTicks = std::uint64_t(1) << 60;

// The order is that of the columns inside a chunk, so changing it changes the file format. The
// first four belong to events, the last three to pointer changes.
enum Column { EventTicks, EventTimes, EventKinds, EventData, ChangeReads, ChangeX, ChangeY };
constexpr int kColumns = 7;

// Seven bits a byte, the lowest first, with the top bit set while more follow: 300 becomes AC 02.
// A 64-bit value takes ten bytes at most.
void putVarint(QByteArray &out, std::uint64_t v) {
    while (v >= 0x80) {
        out.append(char(v | 0x80));
        v >>= 7;
    }
    out.append(char(v));
}

// Folds the sign into the lowest bit, so that small steps either way stay short as varints: 0, -1,
// 1, -2 become 0, 1, 2, 3. Without it a step of -1 would take ten bytes.
std::uint64_t zigzag(std::int64_t v) {
    return (std::uint64_t(v) << 1) ^ std::uint64_t(v >> 63);
}

// The inverse of zigzag: 5 gives 2 with the low bit set, and 2 ^ -1 is -3.
std::int64_t unzigzag(std::uint64_t v) {
    return std::int64_t(v >> 1) ^ -std::int64_t(v & 1);
}

// Lowest byte first whatever the machine's own order, as Bytes::Fixed reads it.
void putFixed(QByteArray &out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.append(char(v >> (8 * i)));
}

void putText(QByteArray &out, const QString &text) {
    const QByteArray utf8 = text.toUtf8().left(qsizetype(kLongestText));
    putVarint(out, std::uint64_t(utf8.size()));
    out.append(utf8);
}

// Reads numbers from a stretch of bytes, never past its end.
class Bytes {
  public:
    Bytes() = default;
    Bytes(const char *data, qint64 size) : data_(data), size_(size) {}

    bool Varint(std::uint64_t &v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (pos_ >= size_) return false;
            const auto byte = std::uint8_t(data_[pos_++]);
            // The tenth byte has room for bit 63 alone. Anything above 1 there would be shifted
            // out or go on to an eleventh byte.
            if (shift == 63 && byte > 1) return false; // past 64 bits
            v |= std::uint64_t(byte & 0x7F) << shift;
            if (!(byte & 0x80)) return true;
        }
        return false;
    }
    bool Zigzag(std::int64_t &v) {
        std::uint64_t u = 0;
        if (!Varint(u)) return false;
        v = unzigzag(u);
        return true;
    }
    bool Fixed(std::uint64_t &v, int bytes) {
        // Checked before the first byte is read, so a failing call leaves both the position and
        // `v` as they were.
        if (Left() < bytes) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint64_t(std::uint8_t(data_[pos_++])) << (8 * i);
        return true;
    }
    // Hands out a pointer into the buffer, not a copy, so the buffer must outlive what is done
    // with `at`.
    bool Take(qint64 n, const char *&at) {
        if (n < 0 || Left() < n) return false;
        at = data_ + pos_;
        pos_ += n;
        return true;
    }
    // A name: UTF-8 on one line. `named` says whether what is there is one (a name with
    // bytes that are not UTF-8 would read as another name, and a line break would go on into
    // a message).
    bool Text(QString &text, bool &named) {
        std::uint64_t n = 0;
        const char *at = nullptr;
        named = true;
        // False means only that the length or the bytes are not there or the text is too long. A
        // bad name still returns true, with `named` false, so that ParseReplay can tell the two
        // apart in its message.
        if (!Varint(n) || n > kLongestText || !Take(qint64(n), at)) return false;
        const QByteArrayView bytes(at, qsizetype(n));
        // Refuses control characters and DEL. Through the unsigned cast, bytes from 0x80 on pass
        // here and are left to the UTF-8 check.
        for (char c : bytes)
            named = named && std::uint8_t(c) >= 0x20 && c != 0x7F;
        named = named && bytes.isValidUtf8();
        text = QString::fromUtf8(bytes);
        return true;
    }
    qint64 Left() const { return size_ - pos_; }
    bool AtEnd() const { return pos_ == size_; }

  private:
    const char *data_ = nullptr;
    qint64 size_ = 0;
    qint64 pos_ = 0;
};

bool withinReach(std::int64_t v) {
    return v > -kFarthest && v < kFarthest;
}

// One chunk uncompressed, its columns found.
struct Chunk {
    // The columns point into these bytes, so they must be set anew whenever raw is replaced, as
    // openChunk does.
    QByteArray raw;
    qint64 events = 0;
    qint64 changes = 0;
    std::array<Bytes, kColumns> columns;
};

// A stored chunk is a varint with the uncompressed size, then a zlib stream. Uncompressed it holds
// the number of events, the number of changes, seven column lengths and the seven columns end to
// end.
bool openChunk(const QByteArray &stored, Chunk &chunk, QString &problem) {
    Bytes in(stored.constData(), stored.size());
    std::uint64_t rawSize = 0;
    // The claimed size is checked before memory is taken for it.
    if (!in.Varint(rawSize) || rawSize == 0 || rawSize > std::uint64_t(kLargestChunk)) {
        problem = "a chunk of the game claims an impossible size";
        return false;
    }
    const char *compressed = nullptr;
    const qint64 compressedSize = in.Left();
    in.Take(compressedSize, compressed);
    chunk.raw = QByteArray(qsizetype(rawSize), Qt::Uninitialized);
    uLongf written = uLongf(rawSize);
    uLong consumed = uLong(compressedSize);
    const int status = uncompress2(reinterpret_cast<Bytef *>(chunk.raw.data()), &written,
                                   reinterpret_cast<const Bytef *>(compressed), &consumed);
    // The stream must fill the claimed size exactly and use up its input, so bytes left behind it
    // count as damage too.
    if (status != Z_OK || written != rawSize || consumed != uLong(compressedSize)) {
        problem = "a chunk of the game does not uncompress";
        return false;
    }
    Bytes raw(chunk.raw.constData(), chunk.raw.size());
    std::uint64_t events = 0, changes = 0;
    std::array<std::uint64_t, kColumns> lengths{};
    // A record takes at least one byte in some column, so no sound chunk has more records than
    // bytes. Bounding each length by rawSize also keeps the sum of the seven from wrapping round
    // to a plausible total.
    bool ok = raw.Varint(events) && raw.Varint(changes) && events <= rawSize && changes <= rawSize;
    for (std::uint64_t &length : lengths)
        ok = ok && raw.Varint(length) && length <= rawSize;
    std::uint64_t total = 0;
    for (std::uint64_t length : lengths)
        total += length;
    // The columns must cover the rest without a gap or a surplus, which is why the result of Take
    // need not be looked at in the loop below.
    ok = ok && total == std::uint64_t(raw.Left());
    if (!ok) {
        problem = "a chunk of the game is laid out wrongly";
        return false;
    }
    for (int c = 0; c < kColumns; ++c) {
        const char *at = nullptr;
        raw.Take(qint64(lengths[std::size_t(c)]), at);
        chunk.columns[std::size_t(c)] = Bytes(at, qint64(lengths[std::size_t(c)]));
    }
    chunk.events = qint64(events);
    chunk.changes = qint64(changes);
    return true;
}

// Walks the chunks of a replay for one kind of record.
class ChunkWalk {
  public:
    // Keeps a reference, so the replay must outlive the walk and its chunks must not change
    // meanwhile.
    explicit ChunkWalk(const TReplay &replay) : replay_(replay) {}

    // Makes sure a record is left in the current chunk, opening the next chunk with any.
    // `count` says how many records of the kind a chunk holds, `done` whether the current
    // chunk's columns of the kind have all been read.
    template <class Count, class Done> bool Ready(Count count, Done done) {
        // A loop, because a chunk may hold none of the wanted kind: one with 40 pointer changes
        // and no events is opened and passed over by the event walk.
        while (left_ == 0) {
            // Asked when a chunk's count is used up, after the last chunk as well, so bytes beyond
            // the counted records are found wherever they are.
            if (opened_ && !done(chunk_))
                return fail("a chunk of the game holds more than it says");
            // The plain end: false with no problem set. Callers tell it from damage by Problem().
            if (next_ == replay_.Chunks.size()) return false;
            if (!openChunk(replay_.Chunks[next_++], chunk_, problem_)) return false;
            opened_ = true;
            left_ = count(chunk_);
        }
        --left_;
        return true;
    }
    // Puts the walk at its end, so that the next Ready returns false. Clearing opened_ keeps the
    // half-read chunk from being checked then, which would replace the problem named here.
    bool fail(const QString &problem) {
        problem_ = problem;
        left_ = 0;
        next_ = replay_.Chunks.size();
        opened_ = false;
        return false;
    }
    Bytes &Column(Column c) { return chunk_.columns[std::size_t(c)]; }
    const QString &Problem() const { return problem_; }

  private:
    const TReplay &replay_;
    Chunk chunk_;
    qsizetype next_ = 0;
    qint64 left_ = 0;
    bool opened_ = false;
    QString problem_;
};
} // namespace

// Building.

struct TReplayBuilder::Chunk {
    qint64 events = 0;
    qint64 changes = 0;
    std::array<QByteArray, kColumns> columns;
    // The bytes of the columns alone, before compression and without the counts and lengths that
    // flushChunk puts in front.
    qint64 Size() const {
        qint64 size = 0;
        for (const QByteArray &c : columns)
            size += c.size();
        return size;
    }
    QByteArray &operator[](Column c) { return columns[std::size_t(c)]; }
};

// The first move and the first pointer change are both stored as differences from the marker's
// starting place. The two readers start from the same place, but follow moves and readings
// separately.
TReplayBuilder::TReplayBuilder(const TReplayStart &start)
    : chunk_(std::make_unique<Chunk>()), moveX_(start.MarkerX), moveY_(start.MarkerY),
      pointerX_(start.MarkerX), pointerY_(start.MarkerY) {
    replay_.Start = start;
}

TReplayBuilder::~TReplayBuilder() = default;

// Events must come in order of tick and time. A step backwards would wrap to a huge unsigned
// number, which TReplayEvents::Next refuses as damage.
void TReplayBuilder::AddEvent(const TReplayEvent &e) {
    Chunk &c = *chunk_;
    putVarint(c[EventTicks], e.tick - tick_);
    putVarint(c[EventTimes], std::uint64_t(e.ms - ms_));
    c[EventKinds].append(char(e.kind));
    tick_ = e.tick;
    ms_ = e.ms;
    switch (e.kind) {
    case TReplayEvent::Key:
    case TReplayEvent::BallTick:
        putVarint(c[EventData], std::uint64_t(e.A));
        break;
    case TReplayEvent::Move:
        // After a move to (100, 50), one to (97, 52) stores -3 and 2, written as 5 and 4.
        putVarint(c[EventData], zigzag(std::int64_t(e.A) - moveX_));
        putVarint(c[EventData], zigzag(std::int64_t(e.B) - moveY_));
        moveX_ = e.A;
        moveY_ = e.B;
        break;
    case TReplayEvent::Click:
    case TReplayEvent::Leave:
    case TReplayEvent::ClockTick:
        break;
    }
    ++c.events;
    ++replay_.Events;
    // Flushing only after a complete record keeps a record from being split between two chunks.
    if (c.Size() >= ChunkBytes) flushChunk();
}

// p.read must grow with each change, as the reader refuses a step of 0. It counts pointer
// readings, not ticks, so a change belongs to one exact reading.
void TReplayBuilder::AddPointerChange(const TPointerChange &p) {
    Chunk &c = *chunk_;
    putVarint(c[ChangeReads], p.read - read_);
    putVarint(c[ChangeX], zigzag(std::int64_t(p.X) - pointerX_));
    putVarint(c[ChangeY], zigzag(std::int64_t(p.Y) - pointerY_));
    read_ = p.read;
    pointerX_ = p.X;
    pointerY_ = p.Y;
    ++c.changes;
    ++replay_.PointerChanges;
    if (c.Size() >= ChunkBytes) flushChunk();
}

// Only the columns and counts start afresh afterwards. The last tick, time and positions carry on,
// so a chunk can be understood only after those before it.
void TReplayBuilder::flushChunk() {
    Chunk &c = *chunk_;
    // Nothing is stored for an empty chunk, as when Finish follows right after a flush.
    if (c.events == 0 && c.changes == 0) return;
    QByteArray raw;
    putVarint(raw, std::uint64_t(c.events));
    putVarint(raw, std::uint64_t(c.changes));
    for (const QByteArray &column : c.columns)
        putVarint(raw, std::uint64_t(column.size()));
    for (const QByteArray &column : c.columns)
        raw.append(column);
    QByteArray stored;
    putVarint(stored, std::uint64_t(raw.size()));
    const qsizetype at = stored.size();
    // Room for the most zlib may need, cut back below to what it used. The size varint already in
    // front stays in place.
    uLongf size = compressBound(uLong(raw.size()));
    stored.resize(at + qsizetype(size));
    compress2(reinterpret_cast<Bytef *>(stored.data() + at), &size,
              reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()),
              Z_BEST_COMPRESSION);
    stored.resize(at + qsizetype(size));
    replay_.Chunks.append(stored);
    *chunk_ = Chunk{};
}

TReplay TReplayBuilder::Finish(std::uint64_t seed, const TReplayResult &result) {
    // The last records are still in the open columns and would be missing without this.
    flushChunk();
    replay_.GameVersion = MORVANE_VERSION;
    replay_.Rules = kReplayRules;
    replay_.Seed = seed;
    replay_.Result = result;
    return replay_;
}

// Reading.

struct TReplayEvents::Reader {
    explicit Reader(const TReplay &replay)
        : walk(replay), moveX(replay.Start.MarkerX), moveY(replay.Start.MarkerY) {}
    ChunkWalk walk;
    std::uint64_t tick = 0;
    std::int64_t ms = 0;
    int moveX, moveY;
};

TReplayEvents::TReplayEvents(const TReplay &replay) : reader_(std::make_unique<Reader>(replay)) {}
TReplayEvents::~TReplayEvents() = default;

const QString &TReplayEvents::Problem() const {
    return reader_->walk.Problem();
}

// Returns false both at the end and on damage; Problem() is empty only at the end. The fields of
// `e` count only when it returns true, since they are partly filled before all checks are done.
bool TReplayEvents::Next(TReplayEvent &e) {
    Reader &r = *reader_;
    ChunkWalk &w = r.walk;
    const auto count = [](const Chunk &c) { return c.events; };
    const auto done = [](const Chunk &c) {
        return c.columns[EventTicks].AtEnd() && c.columns[EventTimes].AtEnd() &&
               c.columns[EventKinds].AtEnd() && c.columns[EventData].AtEnd();
    };
    if (!w.Ready(count, done)) return false;
    std::uint64_t tickStep = 0, msStep = 0, kind = 0;
    // A tick step of 0 is valid, as several events may come between the same two ticks.
    if (!w.Column(EventTicks).Varint(tickStep) || !w.Column(EventTimes).Varint(msStep) ||
        !w.Column(EventKinds).Fixed(kind, 1) || tickStep >= kLargestStep || msStep >= kLargestStep)
        return w.fail("an event of the game is damaged");
    e = {};
    e.kind = TReplayEvent::Kind(kind);
    e.tick = r.tick += tickStep;
    e.ms = r.ms += std::int64_t(msStep);
    Bytes &data = w.Column(EventData);
    switch (kind) {
    case TReplayEvent::Key: {
        std::uint64_t key = 0;
        if (!data.Varint(key) || key > 0xFFFF) return w.fail("a key of the game is damaged");
        e.A = int(key);
        return true;
    }
    case TReplayEvent::BallTick: {
        std::uint64_t index = 0;
        if (!data.Varint(index) || index >= std::uint64_t(TGameState::Capacity))
            return w.fail("a ball's tick of the game is damaged");
        e.A = int(index);
        return true;
    }
    case TReplayEvent::Move: {
        std::int64_t dx = 0, dy = 0;
        // The differences are bounded before they are added, so the sums cannot overflow. The sums
        // are bounded as well, because many valid steps could still lead out of the range of an
        // int.
        if (!data.Zigzag(dx) || !data.Zigzag(dy) || !withinReach(dx) || !withinReach(dy) ||
            !withinReach(r.moveX + dx) || !withinReach(r.moveY + dy))
            return w.fail("a pointer move of the game is damaged");
        e.A = r.moveX = int(r.moveX + dx);
        e.B = r.moveY = int(r.moveY + dy);
        return true;
    }
    case TReplayEvent::Click:
    case TReplayEvent::Leave:
    case TReplayEvent::ClockTick:
        return true;
    default:
        return w.fail("an event of the game is of no known kind");
    }
}

struct TPointerChanges::Reader {
    explicit Reader(const TReplay &replay)
        : walk(replay), x(replay.Start.MarkerX), y(replay.Start.MarkerY) {}
    ChunkWalk walk;
    std::uint64_t read = 0;
    int x, y;
};

TPointerChanges::TPointerChanges(const TReplay &replay)
    : reader_(std::make_unique<Reader>(replay)) {}
TPointerChanges::~TPointerChanges() = default;

const QString &TPointerChanges::Problem() const {
    return reader_->walk.Problem();
}

bool TPointerChanges::Next(TPointerChange &p) {
    Reader &r = *reader_;
    ChunkWalk &w = r.walk;
    const auto count = [](const Chunk &c) { return c.changes; };
    const auto done = [](const Chunk &c) {
        return c.columns[ChangeReads].AtEnd() && c.columns[ChangeX].AtEnd() &&
               c.columns[ChangeY].AtEnd();
    };
    if (!w.Ready(count, done)) return false;
    std::uint64_t readStep = 0;
    std::int64_t dx = 0, dy = 0;
    // Unlike a tick step, a reading step of 0 is damage: one reading cannot change the pointer
    // twice.
    if (!w.Column(ChangeReads).Varint(readStep) || !w.Column(ChangeX).Zigzag(dx) ||
        !w.Column(ChangeY).Zigzag(dy) || readStep == 0 || readStep >= kLargestStep ||
        !withinReach(dx) || !withinReach(dy) || !withinReach(r.x + dx) || !withinReach(r.y + dy))
        return w.fail("a pointer reading of the game is damaged");
    p.read = r.read += readStep;
    p.X = r.x = int(r.x + dx);
    p.Y = r.y = int(r.y + dy);
    return true;
}

// The file.

QByteArray FormatReplay(const TReplay &replay) {
    QByteArray out(kMagic.data(), qsizetype(kMagic.size()));
    putFixed(out, kReplayFormat, 2);
    putFixed(out, 0, 2);
    putFixed(out, 0, 4); // the checksum, once the rest is there
    putText(out, replay.GameVersion);
    putText(out, replay.Rules);
    putFixed(out, replay.Seed, 8);
    const TReplayStart &s = replay.Start;
    // Bit 0 is god mode and bit 1 random colours. A new flag also needs the reader's limit of 3
    // raised.
    putVarint(out, (s.GodMode ? 1 : 0) | (s.RandomColours ? 2 : 0));
    putVarint(out, zigzag(s.MarkerX));
    putVarint(out, zigzag(s.MarkerY));
    putVarint(out, std::uint64_t(s.ClientWidth));
    putVarint(out, std::uint64_t(s.ClientHeight));
    const TReplayResult &r = replay.Result;
    putVarint(out, std::uint64_t(r.Seconds));
    putVarint(out, std::uint64_t(r.Objects));
    putVarint(out, r.Ticks);
    putVarint(out, std::uint64_t(r.End));
    putVarint(out, std::uint64_t(replay.Events));
    putVarint(out, std::uint64_t(replay.PointerChanges));
    putVarint(out, std::uint64_t(replay.Chunks.size()));
    for (const QByteArray &chunk : replay.Chunks) {
        putVarint(out, std::uint64_t(chunk.size()));
        out.append(chunk);
    }
    // Their number is not written: the reader expects exactly Result.Seconds of them, eight bytes
    // each, up to the end of the file.
    for (std::uint64_t hash : replay.SecondHashes)
        putFixed(out, hash, 8);
    // Taken last, over everything behind the header, so nothing may be appended or altered after
    // it.
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(out.constData()) + kHeaderBytes,
                              std::size_t(out.size() - kHeaderBytes));
    for (int i = 0; i < 4; ++i)
        out[kChecksumAt + i] = char(crc >> (8 * i));
    return out;
}

namespace {
TReplayFile damaged(const QString &problem) {
    TReplayFile file;
    file.kind = TReplayFile::Damaged;
    file.problem = problem;
    return file;
}

// Every event and pointer change can be read, and they agree with the result.
QString checkRecords(const TReplay &replay) {
    TReplayEvents events(replay);
    TReplayEvent e;
    qint64 count = 0;
    while (events.Next(e)) {
        // An event at exactly Result.Ticks is allowed: it came after the last tick and before the
        // game ended.
        if (e.tick > replay.Result.Ticks) return "an event comes after the end of the game";
        ++count;
    }
    if (!events.Problem().isEmpty()) return events.Problem();
    if (count != replay.Events) return "the game holds another number of events than it says";
    // A second walk is needed because each reader checks only the columns of its own kind.
    TPointerChanges changes(replay);
    TPointerChange p;
    count = 0;
    while (changes.Next(p))
        ++count;
    if (!changes.Problem().isEmpty()) return changes.Problem();
    if (count != replay.PointerChanges)
        return "the game holds another number of pointer readings than it says";
    return {};
}
} // namespace

TReplayFile ParseReplay(const QByteArray &bytes) {
    // With sixteen bytes known to be there, the three Fixed calls on the header cannot fail.
    if (bytes.size() < kHeaderBytes || !bytes.startsWith(QByteArray(kMagic.data(), 8)))
        return damaged("it is not a replay of this game");
    Bytes header(bytes.constData() + kMagic.size(), kHeaderBytes - qint64(kMagic.size()));
    std::uint64_t format = 0, reserved = 0, checksum = 0;
    header.Fixed(format, 2);
    header.Fixed(reserved, 2);
    header.Fixed(checksum, 4);
    // Comes before the reserved bytes and the checksum are judged, so a file of a later format is
    // reported as newer and not as damaged.
    if (format > std::uint64_t(kReplayFormat)) {
        TReplayFile file;
        file.kind = TReplayFile::Newer;
        file.problem = QString("it was written by a newer version of the game (replay format "
                               "%1; this version reads format %2)")
                           .arg(format)
                           .arg(kReplayFormat);
        return file;
    }
    if (format == 0 || reserved != 0) return damaged("its header is damaged");
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(bytes.constData()) + kHeaderBytes,
                              std::size_t(bytes.size() - kHeaderBytes));
    // A matching checksum shows only that the bytes are as they were summed, so the values are
    // still checked one by one below.
    if (crc != checksum) return damaged("its checksum does not match: the file is damaged");

    TReplayFile file;
    TReplay &replay = file.replay;
    Bytes in(bytes.constData() + kHeaderBytes, bytes.size() - kHeaderBytes);
    std::uint64_t flags = 0, markerX = 0, markerY = 0, width = 0, height = 0;
    std::uint64_t seconds = 0, objects = 0, end = 0, events = 0, changes = 0, chunks = 0;
    bool versionNamed = true, rulesNamed = true;
    if (!in.Text(replay.GameVersion, versionNamed) || !in.Text(replay.Rules, rulesNamed))
        return damaged("it is cut short");
    if (!versionNamed || !rulesNamed) return damaged("the names of its game or rules are damaged");
    // The order must be the one FormatReplay writes; the fields carry no names or tags.
    if (!in.Fixed(replay.Seed, 8) || !in.Varint(flags) || !in.Varint(markerX) ||
        !in.Varint(markerY) || !in.Varint(width) || !in.Varint(height) || !in.Varint(seconds) ||
        !in.Varint(objects) || !in.Varint(replay.Result.Ticks) || !in.Varint(end) ||
        !in.Varint(events) || !in.Varint(changes) || !in.Varint(chunks))
        return damaged("it is cut short");
    TReplayStart &s = replay.Start;
    s.GodMode = flags & 1;
    s.RandomColours = flags & 2;
    const std::int64_t mx = unzigzag(markerX), my = unzigzag(markerY);
    if (flags > 3 || !withinReach(mx) || !withinReach(my) || width == 0 || width > kLargestClient ||
        height == 0 || height > kLargestClient)
        return damaged("its starting state is impossible");
    s.MarkerX = int(mx);
    s.MarkerY = int(my);
    s.ClientWidth = int(width);
    s.ClientHeight = int(height);
    TReplayResult &r = replay.Result;
    // Each second has a hash of eight bytes, so with 800 bytes left at most 100 seconds are
    // possible. This bounds the value before it is narrowed to int, multiplied and used to reserve
    // memory.
    if (seconds > std::uint64_t(in.Left()) / 8 || objects < TGameState::StartingBalls ||
        objects > TGameState::Capacity || r.Ticks > kMostTicks ||
        (end != std::uint64_t(TGameEnd::Lost) && end != std::uint64_t(TGameEnd::Closed)))
        return damaged("its result is impossible");
    r.Seconds = int(seconds);
    r.Objects = int(objects);
    r.End = TGameEnd(end);
    // The counts only say what the chunks must hold; every chunk takes three bytes at least.
    if (events > kMostTicks || changes > kMostTicks || chunks > std::uint64_t(in.Left()) / 3)
        return damaged("it counts more than it can hold");
    replay.Events = qint64(events);
    replay.PointerChanges = qint64(changes);
    qint64 unpacked = 0;
    for (std::uint64_t i = 0; i < chunks; ++i) {
        std::uint64_t size = 0, rawSize = 0;
        const char *at = nullptr;
        if (!in.Varint(size) || size > std::uint64_t(in.Left()) || !in.Take(qint64(size), at))
            return damaged("it is cut short");
        Bytes chunk(at, qint64(size));
        // Adds up the sizes the chunks claim before any is unpacked. openChunk later holds each
        // chunk to its claim, so the total cannot be passed unnoticed.
        if (!chunk.Varint(rawSize) || rawSize > std::uint64_t(kLargestChunk) ||
            (unpacked += qint64(rawSize)) > kLargestUnpacked)
            return damaged("it unpacks to more than any game");
        // Kept with its size varint in front, since openChunk reads that again.
        replay.Chunks.append(QByteArray(at, qsizetype(size)));
    }
    // Must match exactly: fewer bytes would lose hashes, more would be unexplained. After it the
    // reads in the loop cannot run short.
    if (in.Left() != qint64(seconds) * 8) return damaged("its hashes do not match its seconds");
    replay.SecondHashes.reserve(qsizetype(seconds));
    for (std::uint64_t i = 0; i < seconds; ++i) {
        std::uint64_t hash = 0;
        in.Fixed(hash, 8);
        replay.SecondHashes.append(hash);
    }
    // Done before the rules are compared, so OtherRules is said only of a replay whose records
    // could be read.
    if (const QString problem = checkRecords(replay); !problem.isEmpty()) return damaged(problem);
    if (replay.Rules != kReplayRules) {
        file.kind = TReplayFile::OtherRules;
        file.problem = QString("it was played under the rules \"%1\", which this version of the "
                               "game does not know")
                           .arg(replay.Rules);
        return file;
    }
    file.kind = TReplayFile::Usable;
    return file;
}

TReplayFile ReadReplay(const QString &path) {
    QFile f(path);
    const auto unreadable = [&f](int error) {
        TReplayFile file;
        file.kind = TReplayFile::Unreadable;
        file.problem = "it cannot be read: " + FileReason(f, error);
        return file;
    };
    // Cleared so that a value left by an earlier call is not taken for the reason of this failure.
    errno = 0;
    if (!f.open(QIODevice::ReadOnly)) return unreadable(errno);
    if (f.size() > kLargestReplay) return damaged("it is larger than any replay");
    errno = 0;
    // Reads one byte over the limit, because the file may have grown since its size was asked or
    // may not report its size.
    const QByteArray bytes = f.read(kLargestReplay + 1);
    // Looked at before the bytes, or a failed read would be reported as a file that is no replay.
    if (f.error() != QFileDevice::NoError) return unreadable(errno);
    if (bytes.size() > kLargestReplay) return damaged("it is larger than any replay");
    return ParseReplay(bytes);
}
