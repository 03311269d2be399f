// The layout of the replay file that game/Replay.h gives for other people's tools is the one
// the game writes: a real game, recorded by the game's recorder and kept on disk, is read by a
// small reader written from that page alone (its own varints, its own CRC and zlib calls, its
// own columns), and what it decodes is what the game's parser decodes, field for field.
#include "TestSupport.h"

#include "KeptReplays.h"
#include "Replay.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <array>
#include <zlib.h>

namespace {
// Bytes read one number at a time, as the page words them; a read past the end fails.
class Cursor {
  public:
    Cursor(const char *data, qsizetype size) : data_(data), size_(size) {}

    bool LittleEndian(int bytes, std::uint64_t &v) {
        if (size_ - at_ < bytes) return false;
        v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint64_t(std::uint8_t(data_[at_++])) << (8 * i);
        return true;
    }
    // Unsigned LEB128, at most ten bytes.
    bool Varint(std::uint64_t &v) {
        v = 0;
        for (int i = 0; i < 10; ++i) {
            if (at_ == size_) return false;
            const std::uint8_t byte = std::uint8_t(data_[at_++]);
            v |= std::uint64_t(byte & 0x7F) << (7 * i);
            if (byte < 0x80) return true;
        }
        return false;
    }
    // 0, -1, 1, -2 ... as 0, 1, 2, 3 ...
    bool Zigzag(std::int64_t &v) {
        std::uint64_t u = 0;
        if (!Varint(u)) return false;
        v = (u & 1) ? -std::int64_t(u >> 1) - 1 : std::int64_t(u >> 1);
        return true;
    }
    bool Bytes(std::uint64_t n, QByteArray &out) {
        if (n > std::uint64_t(size_ - at_)) return false;
        out = QByteArray(data_ + at_, qsizetype(n));
        at_ += qsizetype(n);
        return true;
    }
    QByteArray Rest() {
        const QByteArray rest(data_ + at_, size_ - at_);
        at_ = size_;
        return rest;
    }
    bool Text(QString &text) {
        std::uint64_t n = 0;
        QByteArray utf8;
        if (!Varint(n) || n > 64 || !Bytes(n, utf8)) return false;
        text = QString::fromUtf8(utf8);
        return true;
    }
    bool AtEnd() const { return at_ == size_; }

  private:
    const char *data_;
    qsizetype size_;
    qsizetype at_ = 0;
};

// What the page says a file holds, records as text: "move tick 12 ms 40 at 191 244".
struct PageReplay {
    std::uint64_t format = 0, reserved = 0;
    QString gameVersion, rules;
    std::uint64_t seed = 0, flags = 0, width = 0, height = 0;
    std::int64_t markerX = 0, markerY = 0;
    std::uint64_t seconds = 0, objects = 0, ticks = 0, end = 0;
    std::uint64_t eventCount = 0, changeCount = 0, chunkCount = 0;
    QStringList events, changes;
    QList<std::uint64_t> hashes;
};

QString eventText(int kind, std::uint64_t tick, std::int64_t ms, std::int64_t a, std::int64_t b) {
    static const QStringList names{"", "click", "key", "move", "leave", "clock tick", "ball tick"};
    QString text = QString("%1 tick %2 ms %3")
                       .arg(kind > 0 && kind < names.size() ? names[kind] : QString::number(kind))
                       .arg(tick)
                       .arg(ms);
    if (kind == 2 || kind == 6) text += QString(" %1").arg(a);
    if (kind == 3) text += QString(" at %1 %2").arg(a).arg(b);
    return text;
}

QString changeText(std::uint64_t read, std::int64_t x, std::int64_t y) {
    return QString("read %1 at %2 %3").arg(read).arg(x).arg(y);
}

// Reads a whole file by the page; empty when it all reads, else where it stopped.
QString readByThePage(const QByteArray &file, PageReplay &r) {
    if (!file.startsWith(QByteArray("\x89MORVRP\n", 8))) return "no magic";
    Cursor header(file.constData() + 8, 8);
    std::uint64_t checksum = 0;
    if (!header.LittleEndian(2, r.format) || !header.LittleEndian(2, r.reserved) ||
        !header.LittleEndian(4, checksum))
        return "the header is cut short";
    const uLong crc =
        crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef *>(file.constData()) + 16,
              uInt(file.size() - 16));
    if (crc != checksum) return "the checksum differs";

    Cursor in(file.constData() + 16, file.size() - 16);
    if (!in.Text(r.gameVersion) || !in.Text(r.rules) || !in.LittleEndian(8, r.seed) ||
        !in.Varint(r.flags) || !in.Zigzag(r.markerX) || !in.Zigzag(r.markerY) ||
        !in.Varint(r.width) || !in.Varint(r.height) || !in.Varint(r.seconds) ||
        !in.Varint(r.objects) || !in.Varint(r.ticks) || !in.Varint(r.end) ||
        !in.Varint(r.eventCount) || !in.Varint(r.changeCount) || !in.Varint(r.chunkCount))
        return "the fields before the chunks are cut short";

    // Deltas run on across chunks.
    std::uint64_t tick = 0, read = 0;
    std::int64_t ms = 0, moveX = r.markerX, moveY = r.markerY, x = r.markerX, y = r.markerY;
    for (std::uint64_t c = 0; c < r.chunkCount; ++c) {
        const QString where = QString("chunk %1: ").arg(c);
        std::uint64_t size = 0, rawSize = 0;
        QByteArray stored;
        if (!in.Varint(size) || !in.Bytes(size, stored)) return where + "cut short";
        Cursor chunk(stored.constData(), stored.size());
        if (!chunk.Varint(rawSize) || rawSize == 0 || rawSize > 1024 * 1024)
            return where + "no size uncompressed";
        const QByteArray zlibStream = chunk.Rest();
        QByteArray raw(qsizetype(rawSize), Qt::Uninitialized);
        uLongf written = uLongf(rawSize);
        uLong consumed = uLong(zlibStream.size());
        if (uncompress2(reinterpret_cast<Bytef *>(raw.data()), &written,
                        reinterpret_cast<const Bytef *>(zlibStream.constData()),
                        &consumed) != Z_OK ||
            written != rawSize || consumed != uLong(zlibStream.size()))
            return where + "the zlib stream does not fill the chunk and uncompress to its size";

        Cursor columns(raw.constData(), raw.size());
        std::uint64_t n = 0, m = 0;
        std::array<std::uint64_t, 7> length{};
        if (!columns.Varint(n) || !columns.Varint(m)) return where + "no counts";
        for (std::uint64_t &l : length)
            if (!columns.Varint(l)) return where + "no column lengths";
        std::array<QByteArray, 7> column;
        for (int i = 0; i < 7; ++i)
            if (!columns.Bytes(length[std::size_t(i)], column[std::size_t(i)]))
                return where + "a column is cut short";
        if (!columns.AtEnd()) return where + "bytes after the columns";
        const auto cursor = [&](int i) {
            return Cursor(column[std::size_t(i)].constData(), column[std::size_t(i)].size());
        };
        Cursor ticks = cursor(0), times = cursor(1), kinds = cursor(2), data = cursor(3);
        Cursor reads = cursor(4), xs = cursor(5), ys = cursor(6);
        for (std::uint64_t e = 0; e < n; ++e) {
            std::uint64_t tickStep = 0, msStep = 0, kind = 0, key = 0;
            std::int64_t a = 0, b = 0;
            if (!ticks.Varint(tickStep) || !times.Varint(msStep) || !kinds.LittleEndian(1, kind))
                return where + "an event is cut short";
            tick += tickStep;
            ms += std::int64_t(msStep);
            if (kind == 2 || kind == 6) {
                if (!data.Varint(key)) return where + "a key or ball is cut short";
                a = std::int64_t(key);
            } else if (kind == 3) {
                std::int64_t dx = 0, dy = 0;
                if (!data.Zigzag(dx) || !data.Zigzag(dy)) return where + "a move is cut short";
                a = moveX += dx;
                b = moveY += dy;
            } else if (kind < 1 || kind > 6) {
                return where + QString("an event of kind %1").arg(kind);
            }
            r.events.append(eventText(int(kind), tick, ms, a, b));
        }
        for (std::uint64_t p = 0; p < m; ++p) {
            std::uint64_t readStep = 0;
            std::int64_t dx = 0, dy = 0;
            if (!reads.Varint(readStep) || readStep == 0 || !xs.Zigzag(dx) || !ys.Zigzag(dy))
                return where + "a pointer change is cut short";
            read += readStep;
            r.changes.append(changeText(read, x += dx, y += dy));
        }
        for (Cursor *col : {&ticks, &times, &kinds, &data, &reads, &xs, &ys})
            if (!col->AtEnd()) return where + "a column holds more than its records";
    }
    for (std::uint64_t s = 0; s < r.seconds; ++s) {
        std::uint64_t hash = 0;
        if (!in.LittleEndian(8, hash)) return "the hashes are cut short";
        r.hashes.append(hash);
    }
    if (!in.AtEnd()) return "bytes after the hashes";
    return {};
}

// The records as the game's own parser gives them, in the same words.
QStringList gameEvents(const TReplay &replay) {
    QStringList texts;
    TReplayEvents events(replay);
    TReplayEvent e;
    while (events.Next(e))
        texts.append(eventText(e.kind, e.tick, e.ms, e.A, e.B));
    if (!events.Problem().isEmpty()) texts.append(events.Problem());
    return texts;
}

QStringList gameChanges(const TReplay &replay) {
    QStringList texts;
    TPointerChanges changes(replay);
    TPointerChange p;
    while (changes.Next(p))
        texts.append(changeText(p.read, p.X, p.Y));
    if (!changes.Problem().isEmpty()) texts.append(changes.Problem());
    return texts;
}

// A game through the real playground with every kind of event: god mode from the start, the
// click that starts it and one more, keys and the colour flash, the pointer moving every
// millisecond for long enough to fill several chunks, ticks run outside the schedule, god mode on
// so that nothing ends it early, and leaving at the end. Returns the replay the game kept on disk.
QByteArray recordAGame(const DataHome &home) {
    PlaygroundFixture playground(11);
    MessageBoxCatcher messages;
    TForm1 *form = playground.form;
    QTest::keyClick(form, 'g');
    ClickPlayground(form);
    QTest::keyClick(form, 'c');
    QTest::keyClick(form, 'x');
    for (int ms = 0; ms < 30'000 && playground.form; ++ms) {
        const QPoint to(191 + (ms * 7) % 120 - 60, 244 + (ms * 3) % 90 - 45);
        MovePointerTo(form, to);
        QTest::mouseMove(form, to);
        SchedulerTesting::AdvanceTime(1);
        if (ms == 1500) QTest::keyClick(form, 'c');
        if (ms == 2500) ClickPlayground(form, to); // the game has begun: no rule's
    }
    if (!playground.form) qFatal("the game ended before its time");
    PassSeconds(form, 1);
    Tick(GameState.Balls[2]);
    QTest::keyClick(form, 'g');
    LoseByLeaving(form);
    if (messages.seen.size() != 1) qFatal("the game was not lost");
    QFile file(home.Folder() + "/replays/" + TKeptReplays::LastGameName);
    if (!file.open(QIODevice::ReadOnly)) qFatal("the game kept no replay");
    return file.readAll();
}
} // namespace

class ReplayLayoutTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    void aRealReplayReadsByThePage() {
        DataHome home;
        const QByteArray file = recordAGame(home);
        PageReplay page;
        const QString stopped = readByThePage(file, page);
        QVERIFY2(stopped.isEmpty(), qPrintable(stopped));

        const TReplayFile parsed = ParseReplay(file);
        QCOMPARE(parsed.kind, TReplayFile::Usable);
        const TReplay &game = parsed.replay;
        QCOMPARE(page.format, std::uint64_t(kReplayFormat));
        QCOMPARE(page.reserved, std::uint64_t(0));
        QCOMPARE(page.gameVersion, game.GameVersion);
        QCOMPARE(page.rules, game.Rules);
        QCOMPARE(page.seed, game.Seed);
        QCOMPARE(page.flags,
                 std::uint64_t((game.Start.GodMode ? 1 : 0) | (game.Start.RandomColours ? 2 : 0)));
        QCOMPARE(page.markerX, std::int64_t(game.Start.MarkerX));
        QCOMPARE(page.markerY, std::int64_t(game.Start.MarkerY));
        QCOMPARE(page.width, std::uint64_t(game.Start.ClientWidth));
        QCOMPARE(page.height, std::uint64_t(game.Start.ClientHeight));
        QCOMPARE(page.seconds, std::uint64_t(game.Result.Seconds));
        QCOMPARE(page.objects, std::uint64_t(game.Result.Objects));
        QCOMPARE(page.ticks, game.Result.Ticks);
        QCOMPARE(page.end, std::uint64_t(game.Result.End));
        QCOMPARE(page.chunkCount, std::uint64_t(game.Chunks.size()));
        QCOMPARE(page.eventCount, std::uint64_t(game.Events));
        QCOMPARE(page.changeCount, std::uint64_t(game.PointerChanges));
        QCOMPARE(page.events, gameEvents(game));
        QCOMPARE(page.changes, gameChanges(game));
        QCOMPARE(page.hashes, game.SecondHashes);
        QCOMPARE(qsizetype(page.eventCount), page.events.size());
        QCOMPARE(qsizetype(page.changeCount), page.changes.size());

        // The game is the one played, and has something of every kind in it.
        QCOMPARE(page.seconds, std::uint64_t(31));
        QCOMPARE(page.end, std::uint64_t(TGameEnd::Lost));
        QCOMPARE(page.flags, std::uint64_t(1)); // god mode before the click, the flash after
        QVERIFY2(page.chunkCount >= 3, "the game is meant to span several chunks");
        for (const char *kind : {"click ", "key ", "move ", "leave ", "clock tick ", "ball tick "})
            QVERIFY2(!page.events.filter(QRegularExpression(QString("^") + kind)).isEmpty(), kind);
    }
};

QTEST_MAIN(ReplayLayoutTest)
#include "tst_replay_layout.moc"
