// The best-times store against what it may find on disk: missing, good, damaged, of other
// versions, out-of-range, too large or unwritable files and folders; lock files left by
// copies that are gone or held by live ones; the file's exact text; where it lives; reading
// without effects; results kept from the file for a while, written in the background or at
// the end; and two copies of the game recording into one folder at once.
#include "TestSupport.h"

#include "BestTimes.h"
#include "Replay.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/resource.h>
#include <unistd.h>

namespace {
// What surrounds the store when a case runs.
enum class Place {
    Normal,           // a writable folder, with or without a file in it
    NoFolder,         // no morvane folder yet
    ReadOnlyFolder,   // the morvane folder (and its file) cannot be written
    ReadOnlyDataHome, // no morvane folder, and none can be made
    DataHomeIsFile,   // XDG_DATA_HOME names a plain file
    FolderIsFile,     // morvane is a plain file
    FileIsFolder,     // best-times.json is a folder
    DiskFull,         // writes stop after 512 bytes, as on a full disk
};

// What the file is after the case.
enum class After {
    Written,   // a table the store reads back as the expected one
    Unchanged, // the bytes that were there, or still no file
    KeptAside, // moved to best-times.json.damaged-<date>, bytes unchanged; a new table written
};

// What a copy of the game left at the lock's place, or holds there, as a case begins.
enum class LockLeft {
    None,
    EmptyLongAgo,    // made and never filled in: a copy ended between the two
    EmptyJustMade,   // as a live copy has it between making and filling it in
    EmptyHeldOpen,   // made long ago, but held open under lock by a live copy, for 2 s
    Unreadable,      // no copy of the game makes one
    OfAGoneProcess,  // a copy killed while it held the lock
    HeldByALiveCopy, // which lets go 2 s later
};
} // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(After)
Q_DECLARE_METATYPE(LockLeft)
Q_DECLARE_METATYPE(TBestTimesFile::Kind)

namespace {
const char *const kMissing = "(missing)";
const char kGarbage[] = "\x00\xff\xfe garbage {{{"; // a NUL byte first

// Files cannot grow past 512 bytes while it lives: the lock file (a hundred bytes or so)
// still fits, a full table does not, and its write fails as on a full disk.
class FullDisk {
  public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &previous_);
        signal(SIGXFSZ, SIG_IGN);
        const rlimit tiny{512, previous_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FullDisk() { setrlimit(RLIMIT_FSIZE, &previous_); }

  private:
    rlimit previous_{};
};

// The folder's entries other than the table and what was kept aside: a lock or a
// half-written new file left behind.
QStringList leftovers(const QString &folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    names.removeIf([](const QString &name) {
        return name == "best-times.json" || name.startsWith("best-times.json.damaged-");
    });
    return names;
}

QStringList keptAside(const QString &folder) {
    return QDir(folder).entryList({"best-times.json.damaged-*"}, QDir::Files);
}

bool holds(const QString &path, int seconds) {
    return SecondsOf(ReadBestTimes(path).entries).contains(seconds);
}

// What lies in a folder: each entry's name, size, time of its last change and its bytes.
QStringList snapshot(const QString &folder) {
    QStringList entries;
    for (const QFileInfo &entry : QDir(folder).entryInfoList(
             QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name))
        entries.append(QString("%1 %2 %3 %4")
                           .arg(entry.fileName())
                           .arg(entry.size())
                           .arg(entry.lastModified().toMSecsSinceEpoch())
                           .arg(QString::fromLatin1(ReadAll(entry.filePath(), kMissing).toHex())));
    return entries;
}

// Marks a lock file as last written long before: longer than a live copy needs to fill one
// in, not as long as QLockFile's own 30 seconds.
void madeLongAgo(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite) ||
        !file.setFileTime(QDateTime::currentDateTime().addSecs(-5),
                          QFileDevice::FileModificationTime))
        qFatal("cannot date %s back", qPrintable(path));
}
} // namespace

class BestTimesTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    // Each case starts as the program does, shows the table, records a 30-second game and
    // shows the table again. A second game and another look follow, which must tell nothing
    // more: each fault is one line a session.
    void storeCases_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QList<int>>("tableBefore");
        QTest::addColumn<int>("rank");
        QTest::addColumn<QList<int>>("tableAfter");
        QTest::addColumn<After>("after");
        QTest::addColumn<QStringList>("messages"); // patterns of the lines on stderr, in order

        // A damaged file is told of at the start, and again where it is kept aside.
        const auto damaged = [](const QString &problem) {
            return QStringList{
                QString("^morvane: .*/morvane/best-times\\.json is damaged \\(%1\\); the best "
                        "times start empty, and it is kept aside when a result is saved$")
                    .arg(problem),
                QString("^morvane: .*/morvane/best-times\\.json was damaged \\(%1\\); it is "
                        "kept as .*/best-times\\.json\\.damaged-\\d{8}-\\d{6} and the best "
                        "times start empty$")
                    .arg(problem)};
        };
        const QString unknown = "^morvane: .*/best-times\\.json has version %1, which this game "
                                "does not know; it is left untouched and this session's results "
                                "are kept in memory only$";
        const QString unsaved = "^morvane: cannot save the best times in .*/morvane \\(%1\\); this "
                                "session's results are kept in memory only$";
        const QByteArray missing = kMissing;
        const QByteArray good = BestTimesText({40, 20, 10});

        QTest::newRow("no folder yet") << Place::NoFolder << missing << QList<int>{} << 1
                                       << QList<int>{30} << After::Written << QStringList{};
        QTest::newRow("no file yet") << Place::Normal << missing << QList<int>{} << 1
                                     << QList<int>{30} << After::Written << QStringList{};
        QTest::newRow("good file") << Place::Normal << good << QList<int>{40, 20, 10} << 2
                                   << QList<int>{40, 30, 20, 10} << After::Written << QStringList{};
        QTest::newRow("entries out of order")
            << Place::Normal << BestTimesText({10, 40, 20}) << QList<int>{40, 20, 10} << 2
            << QList<int>{40, 30, 20, 10} << After::Written << QStringList{};
        QTest::newRow("full table, enters behind an equal earlier one")
            << Place::Normal << BestTimesText({60, 55, 50, 45, 40, 35, 30, 25, 20, 15})
            << QList<int>{60, 55, 50, 45, 40, 35, 30, 25, 20, 15} << 8
            << QList<int>{60, 55, 50, 45, 40, 35, 30, 30, 25, 20} << After::Written
            << QStringList{};
        QTest::newRow("full table, not among the ten best")
            << Place::Normal << BestTimesText(Range(100, 91)) << Range(100, 91) << 0
            << Range(100, 91) << After::Unchanged << QStringList{};
        QTest::newRow("empty file")
            << Place::Normal << QByteArray() << QList<int>{} << 1 << QList<int>{30}
            << After::KeptAside << damaged("not JSON: .* at byte 0");
        QTest::newRow("garbage") << Place::Normal << QByteArray(kGarbage, sizeof kGarbage - 1)
                                 << QList<int>{} << 1 << QList<int>{30} << After::KeptAside
                                 << damaged("not JSON: .*");
        QTest::newRow("cut off mid-write")
            << Place::Normal << good.left(good.size() / 2) << QList<int>{} << 1 << QList<int>{30}
            << After::KeptAside << damaged("not JSON: .*");
        QTest::newRow("not an object")
            << Place::Normal << QByteArray("[40, 20, 10]") << QList<int>{} << 1 << QList<int>{30}
            << After::KeptAside << damaged("not a JSON object");
        QTest::newRow("no version")
            << Place::Normal << QByteArray("{\"bestTimes\": []}") << QList<int>{} << 1
            << QList<int>{30} << After::KeptAside << damaged("no version");
        // Any version but the game's own, whatever its form, is another game's: left alone.
        QTest::newRow("version is text")
            << Place::Normal << BestTimesText({40}, "\"1\"") << QList<int>{} << 1 << QList<int>{30}
            << After::Unchanged << QStringList{unknown.arg("\"1\"")};
        QTest::newRow("version 0")
            << Place::Normal << BestTimesText({40}, "0") << QList<int>{} << 1 << QList<int>{30}
            << After::Unchanged << QStringList{unknown.arg("0")};
        QTest::newRow("version 1.5")
            << Place::Normal << BestTimesText({40}, "1.5") << QList<int>{} << 1 << QList<int>{30}
            << After::Unchanged << QStringList{unknown.arg("1\\.5")};
        QTest::newRow("bestTimes is no list")
            << Place::Normal << QByteArray("{\"version\": 1, \"bestTimes\": {\"seconds\": 4}}")
            << QList<int>{} << 1 << QList<int>{30} << After::KeptAside
            << damaged("no bestTimes list");
        QTest::newRow("entry is no object")
            << Place::Normal << QByteArray("{\"version\": 1, \"bestTimes\": [40]}") << QList<int>{}
            << 1 << QList<int>{30} << After::KeptAside << damaged("entry 1 is not an object");
        QTest::newRow("seconds is text")
            << Place::Normal << QByteArray(good).replace("\"seconds\": 20", "\"seconds\": \"20\"")
            << QList<int>{} << 1 << QList<int>{30} << After::KeptAside
            << damaged("entry 2 has no number \"seconds\"");
        QTest::newRow("objects missing")
            << Place::Normal << QByteArray(good).replace("\"objects\": 7, ", "") << QList<int>{}
            << 1 << QList<int>{30} << After::KeptAside
            << damaged("entry 3 has no number \"objects\"");
        QTest::newRow("date is a number")
            << Place::Normal
            << QByteArray(good).replace("\"2026-01-02T10:00:00+01:00\"", "20260102") << QList<int>{}
            << 1 << QList<int>{30} << After::KeptAside << damaged("entry 1 has no text \"date\"");
        QTest::newRow("over 1 MB")
            << Place::Normal << good + QByteArray(1024 * 1024, ' ') << QList<int>{} << 1
            << QList<int>{30} << After::KeptAside
            << damaged(QString("larger than 1 MB: %1 bytes").arg(good.size() + 1024 * 1024));
        QTest::newRow("newer version")
            << Place::Normal << QByteArray("{\"version\": 2, \"bestTimes\": \"elsewhere\"}")
            << QList<int>{} << 1 << QList<int>{30} << After::Unchanged
            << QStringList{unknown.arg("2")};
        QTest::newRow("values out of range")
            << Place::Normal
            << QByteArray(
                   "{\"version\": 1, \"bestTimes\": ["
                   "{\"seconds\": 40, \"objects\": 13, \"date\": \"2026-01-02T10:00:00Z\"},"
                   "{\"seconds\": -5, \"objects\": 5, \"date\": \"2026-01-02T10:00:00Z\"},"
                   "{\"seconds\": 12.5, \"objects\": 7, \"date\": \"2026-01-02T10:00:00Z\"},"
                   "{\"seconds\": 3e12, \"objects\": 7, \"date\": \"2026-01-02T10:00:00Z\"},"
                   "{\"seconds\": 50, \"objects\": 4, \"date\": \"2026-01-02T10:00:00Z\"},"
                   "{\"seconds\": 50, \"objects\": 5000, \"date\": \"2026-01-02T10:00:00Z\"},"
                   "{\"seconds\": 50, \"objects\": 15, \"date\": \"yesterday\"}]}")
            << QList<int>{40} << 2 << QList<int>{40, 30} << After::Written
            << QStringList{"^morvane: .*/best-times\\.json: ignored 6 entries with values out of "
                           "range and 0 beyond the ten best$"};
        QTest::newRow("thousands of entries")
            << Place::Normal << BestTimesText(Range(4999, 0)) << Range(4999, 4990) << 0
            << Range(4999, 4990) << After::Unchanged
            << QStringList{"^morvane: .*/best-times\\.json: ignored 0 entries with values out of "
                           "range and 4990 beyond the ten best$"};
        QTest::newRow("read-only folder") << Place::ReadOnlyFolder << good << QList<int>{40, 20, 10}
                                          << 2 << QList<int>{40, 30, 20, 10} << After::Unchanged
                                          << QStringList{unsaved.arg("not allowed to write there")};
        QTest::newRow("read-only folder, damaged file")
            << Place::ReadOnlyFolder << QByteArray("garbage") << QList<int>{} << 1 << QList<int>{30}
            << After::Unchanged
            << QStringList{damaged("not JSON: .*")[0],
                           "^morvane: .*/best-times\\.json is damaged \\(not JSON: .*, not allowed "
                           "to write there\\) and cannot be kept aside; it is left as it is and "
                           "this session's results are kept in memory only$"};
        QTest::newRow("read-only data home")
            << Place::ReadOnlyDataHome << missing << QList<int>{} << 1 << QList<int>{30}
            << After::Unchanged << QStringList{unsaved.arg("the folder cannot be made")};
        QTest::newRow("XDG_DATA_HOME is a file")
            << Place::DataHomeIsFile << missing << QList<int>{} << 1 << QList<int>{30}
            << After::Unchanged << QStringList{unsaved.arg("the folder cannot be made")};
        QTest::newRow("folder is a file")
            << Place::FolderIsFile << missing << QList<int>{} << 1 << QList<int>{30}
            << After::Unchanged << QStringList{unsaved.arg("the folder cannot be made")};
        QTest::newRow("file is a folder")
            << Place::FileIsFolder << missing << QList<int>{} << 1 << QList<int>{30}
            << After::Unchanged
            << QStringList{"^morvane: .*/best-times\\.json cannot be read \\(not a plain file\\); "
                           "it is left as it is and this session's results are kept in memory "
                           "only$"};
        QTest::newRow("full disk")
            << Place::DiskFull << BestTimesText({60, 55, 50, 45, 40, 35, 30, 25, 20, 15})
            << QList<int>{60, 55, 50, 45, 40, 35, 30, 25, 20, 15} << 8
            << QList<int>{60, 55, 50, 45, 40, 35, 30, 30, 25, 20} << After::Unchanged
            << QStringList{unsaved.arg("File too large")};
    }

    void storeCases() {
        QFETCH(Place, place);
        QFETCH(QByteArray, before);
        QFETCH(QList<int>, tableBefore);
        QFETCH(int, rank);
        QFETCH(QList<int>, tableAfter);
        QFETCH(After, after);
        QFETCH(QStringList, messages);

        DataHome home;
        const QString folder = home.Folder(), path = home.File();
        QDir().mkpath(folder);
        if (before != kMissing) WriteFile(path, before);
        switch (place) {
        case Place::NoFolder:
        case Place::ReadOnlyDataHome:
            QDir(folder).removeRecursively();
            break;
        case Place::DataHomeIsFile:
            WriteFile(home.Path() + "/plain", "not a folder");
            qputenv("XDG_DATA_HOME", QFile::encodeName(home.Path() + "/plain"));
            break;
        case Place::FolderIsFile:
            QDir(folder).removeRecursively();
            WriteFile(folder, "not a folder");
            break;
        case Place::FileIsFolder:
            QDir().mkpath(path);
            break;
        default:
            break;
        }
        // The one who runs a read-only case, maybe root without its powers, may enter the
        // folders and read them, and write nowhere.
        const bool readOnly = place == Place::ReadOnlyFolder || place == Place::ReadOnlyDataHome;
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const QFile::Permissions readAndEnter =
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        const auto setPermissions = [&](bool forTheCase) {
            const bool lockFolder = forTheCase && place == Place::ReadOnlyFolder;
            const bool lockHome = forTheCase && place == Place::ReadOnlyDataHome;
            QFile::setPermissions(home.Path(), lockHome ? readAndEnter : all | readAndEnter);
            QFile::setPermissions(folder, lockFolder ? readAndEnter : all);
        };

        for (const QString &message : messages)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(message));
        TBestTimes store;
        const TBestTime result = TBestTimes::Now(30, 11);
        QList<TBestTime> seenBefore, seenAfter;
        int recordedRank = -1;
        // The store works in the case's conditions; the test looks at the outcome in its own.
        const auto inTheCase = [&](const std::function<void()> &work) {
            setPermissions(true);
            std::optional<WithoutRootPowers> notRoot;
            if (readOnly) notRoot.emplace();
            std::optional<FullDisk> full;
            if (place == Place::DiskFull) full.emplace();
            work();
            notRoot.reset();
            setPermissions(false);
        };
        inTheCase([&] {
            store.Load();
            seenBefore = store.Table();
            recordedRank = store.Record(result);
            seenAfter = store.Table();
        });

        QCOMPARE(SecondsOf(seenBefore), tableBefore);
        QCOMPARE(recordedRank, rank);
        QCOMPARE(SecondsOf(seenAfter), tableAfter);
        if (rank > 0) QCOMPARE(seenAfter[rank - 1], result);
        const bool inMemory = after == After::Unchanged && rank > 0;
        QCOMPARE(store.Unsaved(), inMemory);

        const QStringList aside = keptAside(folder);
        switch (after) {
        case After::Written: {
            const TBestTimesFile file = ReadBestTimes(path);
            QCOMPARE(file.kind, TBestTimesFile::Usable);
            QVERIFY(file.outOfRange == 0 && file.beyondKept == 0);
            QCOMPARE(SecondsOf(file.entries), SecondsOf(seenAfter));
            QCOMPARE(file.entries[rank - 1], result);
            QVERIFY(aside.isEmpty());
            break;
        }
        case After::Unchanged:
            if (place == Place::FileIsFolder)
                QVERIFY(QFileInfo(path).isDir());
            else if (place == Place::FolderIsFile)
                QCOMPARE(ReadAll(folder, kMissing), QByteArray("not a folder"));
            else
                QCOMPARE(ReadAll(path, kMissing), before);
            QVERIFY(aside.isEmpty());
            break;
        case After::KeptAside:
            QCOMPARE(aside.size(), 1);
            QCOMPARE(ReadAll(folder + "/" + aside[0], kMissing), before);
            QCOMPARE(SecondsOf(ReadBestTimes(path).entries), QList<int>{30});
            break;
        }
        if (place != Place::FileIsFolder && place != Place::FolderIsFile)
            QCOMPARE(leftovers(folder), QStringList());

        // A second game and another look tell nothing more: one line a session.
        inTheCase([&] {
            store.Record(TBestTimes::Now(2, 5));
            store.Table();
        });
        QCOMPARE(store.Recorded(), 2);
    }

    // The file's text: its fixed shape, one entry a line, dates with their offsets, the name
    // of a replay where an entry has one.
    void fileText() {
        const QList<TBestTime> table{
            {37, 12, QDateTime(QDate(2026, 12, 15), QTime(10, 20, 30), QTimeZone(3600)), {}},
            {37, 12, QDateTime(QDate(2026, 12, 16), QTime(9, 5, 0), QTimeZone(-12600)),
             "20261216-090500-37s-00ab12ef.morvane-replay"},
            {0, 5, QDateTime(QDate(2027, 1, 1), QTime(0, 0, 0), QTimeZone(0)), {}},
        };
        const QByteArray text = FormatBestTimes(table);
        QCOMPARE(text, QByteArray(R"({
    "version": 1,
    "bestTimes": [
        {"seconds": 37, "objects": 12, "date": "2026-12-15T10:20:30+01:00"},
        {"seconds": 37, "objects": 12, "date": "2026-12-16T09:05:00-03:30", "replay": "20261216-090500-37s-00ab12ef.morvane-replay"},
        {"seconds": 0, "objects": 5, "date": "2027-01-01T00:00:00+00:00"}
    ]
}
)"));
        const TBestTimesFile back = ParseBestTimes(text);
        QCOMPARE(back.kind, TBestTimesFile::Usable);
        QCOMPARE(back.entries, table);
        QCOMPARE(FormatBestTimes({}),
                 QByteArray("{\n    \"version\": 1,\n    \"bestTimes\": []\n}\n"));

        // A game that ends now: local time, whole seconds, with its offset.
        const TBestTime now = TBestTimes::Now(3, 5);
        QCOMPARE(now.Date.time().msec(), 0);
        QVERIFY(qAbs(now.Date.secsTo(QDateTime::currentDateTime())) <= 2);
        QCOMPARE(now.Date.offsetFromUtc(), QDateTime::currentDateTime().offsetFromUtc());
        QVERIFY(QRegularExpression(R"("date": "\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d")")
                    .match(QString::fromUtf8(FormatBestTimes({now})))
                    .hasMatch());
    }

    // Equal seconds: the earlier game first, whatever order the file has them in.
    void equalSecondsEarlierFirst() {
        const TBestTimesFile file = ParseBestTimes(
            R"({"version": 1, "bestTimes": [
                {"seconds": 9, "objects": 6, "date": "2026-03-01T12:00:00+01:00"},
                {"seconds": 9, "objects": 6, "date": "2026-03-01T11:30:00+00:00"},
                {"seconds": 9, "objects": 6, "date": "2026-02-01T12:00:00+01:00"}]})");
        QCOMPARE(file.kind, TBestTimesFile::Usable);
        QCOMPARE(file.entries.size(), 3);
        QCOMPARE(file.entries[0].Date.date(), QDate(2026, 2, 1));
        QCOMPARE(file.entries[1].Date.time(), QTime(12, 0)); // 11:00 UTC
        QCOMPARE(file.entries[2].Date.time(), QTime(11, 30));
    }

    void folderFollowsTheEnvironment_data() {
        QTest::addColumn<bool>("dataHomeSet");
        QTest::newRow("XDG_DATA_HOME set") << true;
        QTest::newRow("XDG_DATA_HOME unset") << false;
    }
    void folderFollowsTheEnvironment() {
        QFETCH(bool, dataHomeSet);
        DataHome home;
        const QByteArray previousHome = qgetenv("HOME");
        if (!dataHomeSet) {
            qunsetenv("XDG_DATA_HOME");
            qputenv("HOME", QFile::encodeName(home.Path())); // the real home stays out of it
        }
        const QString expected = home.Path() + (dataHomeSet ? "/morvane" : "/.local/share/morvane");
        const QString folder = TBestTimes::Folder();
        const QString file = TBestTimes::FilePath();
        TBestTimes store;
        store.Record(TBestTimes::Now(4, 5));
        qputenv("HOME", previousHome);
        QCOMPARE(folder, expected);
        QCOMPARE(file, expected + "/best-times.json");
        QCOMPARE(SecondsOf(ReadBestTimes(expected + "/best-times.json").entries), QList<int>{4});
    }

    // Versions: the game's own in any spelling of the number; any other, whatever its form,
    // is another game's and left alone; a file that names none is damaged.
    void versions_data() {
        QTest::addColumn<QByteArray>("version"); // as written in the file; empty: none
        QTest::addColumn<TBestTimesFile::Kind>("kind");
        QTest::addColumn<QString>("problem");
        QTest::newRow("1") << QByteArray("1") << TBestTimesFile::Usable << "";
        QTest::newRow("1.0") << QByteArray("1.0") << TBestTimesFile::Usable << "";
        QTest::newRow("1e0") << QByteArray("1e0") << TBestTimesFile::Usable << "";
        const auto unknown = [](const char *version, const char *problem) {
            QTest::newRow(version) << QByteArray(version) << TBestTimesFile::Unknown << problem;
        };
        unknown("0", "version 0");
        unknown("-1", "version -1");
        unknown("1.5", "version 1.5");
        unknown("2", "version 2");
        unknown("2.0", "version 2");
        unknown("1e300", "version 1e+300");
        unknown("\"1\"", "version \"1\"");
        unknown("\"2.0\"", "version \"2.0\"");
        unknown("null", "version null");
        unknown("true", "version true");
        unknown("[1]", "version [1]");
        unknown("{}", "version {}");
        QTest::newRow("none") << QByteArray() << TBestTimesFile::Damaged << "no version";
    }
    void versions() {
        QFETCH(QByteArray, version);
        QFETCH(TBestTimesFile::Kind, kind);
        QFETCH(QString, problem);
        const QByteArray entries = "\"bestTimes\": [{\"seconds\": 9, \"objects\": 6, \"date\": "
                                   "\"2026-03-01T12:00:00+01:00\"}]";
        const TBestTimesFile file =
            ParseBestTimes(version.isEmpty() ? "{" + entries + "}"
                                             : "{\"version\": " + version + ", " + entries + "}");
        QCOMPARE(file.kind, kind);
        QCOMPARE(file.problem, problem);
        QCOMPARE(SecondsOf(file.entries),
                 kind == TBestTimesFile::Usable ? QList<int>{9} : QList<int>{});
    }

    // A lock file at the loss: a game's end waits for a live copy that holds it only briefly,
    // and takes over at once one that no live copy can be holding. A result that could not
    // be written then is written in the background, without another game.
    void lockCases_data() {
        QTest::addColumn<LockLeft>("lock");
        QTest::addColumn<bool>("atTheLoss"); // written by the game's end itself
        QTest::newRow("no lock") << LockLeft::None << true;
        QTest::newRow("empty, made long ago") << LockLeft::EmptyLongAgo << true;
        QTest::newRow("unreadable") << LockLeft::Unreadable << true;
        QTest::newRow("of a process that is gone") << LockLeft::OfAGoneProcess << true;
        QTest::newRow("empty, just made") << LockLeft::EmptyJustMade << false;
        QTest::newRow("empty, held open by a live copy for 2 s")
            << LockLeft::EmptyHeldOpen << false;
        QTest::newRow("held by a live copy for 2 s") << LockLeft::HeldByALiveCopy << false;
    }
    void lockCases() {
        QFETCH(LockLeft, lock);
        QFETCH(bool, atTheLoss);
        DataHome home;
        const QString folder = home.Folder(), path = home.File(), lockPath = path + ".lock";
        QDir().mkpath(folder);
        std::optional<OtherCopy> other;
        switch (lock) {
        case LockLeft::None:
            break;
        case LockLeft::EmptyLongAgo:
            WriteFile(lockPath, "");
            madeLongAgo(lockPath);
            break;
        case LockLeft::EmptyJustMade:
            WriteFile(lockPath, "");
            break;
        case LockLeft::Unreadable:
            WriteFile(lockPath, "");
            QFile::setPermissions(lockPath, {});
            break;
        case LockLeft::OfAGoneProcess:
            other.emplace(QStringList{"--hold", "60000"});
            QVERIFY(other->Says("held"));
            other->Kill();
            QVERIFY(QFileInfo::exists(lockPath));
            break;
        case LockLeft::EmptyHeldOpen:
        case LockLeft::HeldByALiveCopy:
            other.emplace(QStringList{
                lock == LockLeft::EmptyHeldOpen ? "--hold-unfilled" : "--hold", QString("2000")});
            QVERIFY(other->Says("held"));
            break;
        }

        TBestTimes store;
        store.Load();
        int rank = 0;
        {
            // An unreadable file is readable to root: the case runs without root's powers, in
            // folders anyone may write.
            const QFile::Permissions anyone = QFile::ReadOwner | QFile::WriteOwner |
                                              QFile::ExeOwner | QFile::ReadOther |
                                              QFile::WriteOther | QFile::ExeOther;
            const bool unreadable = lock == LockLeft::Unreadable;
            if (unreadable) QFile::setPermissions(home.Path(), anyone);
            if (unreadable) QFile::setPermissions(folder, anyone);
            std::optional<WithoutRootPowers> notRoot;
            if (unreadable) notRoot.emplace();
            rank = store.Record(TBestTimes::Now(30, 11));
        }
        QCOMPARE(rank, 1);
        QCOMPARE(SecondsOf(store.Table()), QList<int>{30});
        QCOMPARE(holds(path, 30), atTheLoss);
        QCOMPARE(store.Unsaved(), !atTheLoss);
        const bool live = lock == LockLeft::EmptyHeldOpen || lock == LockLeft::HeldByALiveCopy;
        if (live) QVERIFY2(!other->Said("released"), "the game's end waited for the other copy");

        QTRY_VERIFY_WITH_TIMEOUT(holds(path, 30), 10000);
        QVERIFY(!store.Unsaved());
        if (live) {
            QVERIFY(other->Says("released"));
            // It found its own lock file where it left it: nobody took it from the live copy.
            QCOMPARE(other->EndedWell(), QString());
        }
        QCOMPARE(leftovers(folder), QStringList());
    }

    // Reading the table takes no lock, moves no file and prints nothing; the start reads the
    // file once and only tells what is wrong with it. Each case leaves a lock file that any
    // try to lock would take over.
    void queriesHaveNoEffects_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<int>>("table");
        QTest::addColumn<QString>("message"); // the start's line, if any
        QTest::newRow("no file") << QByteArray(kMissing) << QList<int>{} << "";
        QTest::newRow("a good table") << BestTimesText({40, 20}) << QList<int>{40, 20} << "";
        QTest::newRow("damaged") << QByteArray("{\"version\": 1, \"bes") << QList<int>{}
                                 << "^morvane: .*/best-times\\.json is damaged \\(not JSON: .*\\); "
                                    "the best times start empty, and it is kept aside when a "
                                    "result is saved$";
        QTest::newRow("of an unknown version")
            << BestTimesText({40}, "1.5") << QList<int>{}
            << "^morvane: .*/best-times\\.json has version 1\\.5, which this game does not know; "
               "it is left untouched and this session's results are kept in memory only$";
    }
    void queriesHaveNoEffects() {
        QFETCH(QByteArray, file);
        QFETCH(QList<int>, table);
        QFETCH(QString, message);
        DataHome home;
        QDir().mkpath(home.Folder());
        if (file != kMissing) WriteFile(home.File(), file);
        WriteFile(home.File() + ".lock", "");
        madeLongAgo(home.File() + ".lock");
        const QStringList before = snapshot(home.Folder());

        if (!message.isEmpty()) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(message));
        TBestTimes store;
        store.Load();
        QCOMPARE(snapshot(home.Folder()), before);
        for (int look = 0; look < 3; ++look) {
            QCOMPARE(SecondsOf(store.Table()), table);
            QVERIFY(!store.Unsaved());
            QCOMPARE(store.Recorded(), 0);
            QCOMPARE(store.LastRank(), 0);
        }
        QCOMPARE(snapshot(home.Folder()), before);
    }

    // A copy of the game whose result waited for another copy's lock writes it in the
    // background once that copy lets go; killed then, it has lost nothing.
    void killAfterTheRetry() {
        DataHome home;
        OtherCopy holder({"--hold", "60000"});
        QVERIFY(holder.Says("held"));
        OtherCopy game({"--record", "30"});
        QVERIFY(game.Says("waiting"));
        QVERIFY(!holds(home.File(), 30));
        holder.Tell();
        QVERIFY(holder.Says("released"));
        QCOMPARE(holder.EndedWell(), QString());
        QVERIFY(game.Says("saved"));
        game.Kill();
        QCOMPARE(SecondsOf(ReadBestTimes(home.File()).entries), QList<int>{30});
        QCOMPARE(leftovers(home.Folder()), QStringList());
    }

    // The program's end tries once more to write what is not written yet; what it still
    // cannot write, one line names.
    void atTheEnd_data() {
        QTest::addColumn<bool>("letsGo");         // the copy holding the lock lets go meanwhile
        QTest::addColumn<bool>("nowhereToWrite"); // XDG_DATA_HOME is a plain file
        QTest::addColumn<QString>("line");
        const QString notKept = "^morvane: cannot save the best times in .*/morvane \\(%1\\); not "
                                "kept: 30sec \\(\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\)$";
        QTest::newRow("the other copy lets go") << true << false << "";
        QTest::newRow("the other copy holds on")
            << false << false << notKept.arg("another copy of the game holds the lock");
        QTest::newRow("nowhere to write")
            << false << true << notKept.arg("the folder cannot be made");
    }
    void atTheEnd() {
        QFETCH(bool, letsGo);
        QFETCH(bool, nowhereToWrite);
        QFETCH(QString, line);
        DataHome home;
        std::optional<OtherCopy> holder;
        if (nowhereToWrite) {
            WriteFile(home.Path() + "/plain", "not a folder");
            qputenv("XDG_DATA_HOME", QFile::encodeName(home.Path() + "/plain"));
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression("^morvane: cannot save the best times in .* "
                                                    "\\(the folder cannot be made\\); this "
                                                    "session's results are kept in memory only$"));
        } else {
            holder.emplace(QStringList{"--hold", "60000"});
            QVERIFY(holder->Says("held"));
        }
        TBestTimes store;
        store.Load();
        store.Record(TBestTimes::Now(30, 11));
        QVERIFY(store.Unsaved());
        if (letsGo) holder->Tell(); // while the end waits for the lock
        if (!line.isEmpty()) QTest::ignoreMessage(QtWarningMsg, QRegularExpression(line));
        store.SaveBeforeExit();
        QCOMPARE(store.Unsaved(), !letsGo);
        QCOMPARE(holds(home.File(), 30), letsGo);
        if (holder && !letsGo) {
            holder->Tell();
            QVERIFY(holder->Says("released"));
        }
    }

    // Two copies of the game record at the same moment into one folder, round after round;
    // each round's ten results must all be in the table, each with its replay.
    void twoCopiesLoseNoResult() {
        constexpr int kRounds = 25;
        const QStringList odd{"1", "3", "5", "7", "9"}, even{"2", "4", "6", "8", "10"};
        for (int round = 1; round <= kRounds; ++round) {
            DataHome home;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert("XDG_DATA_HOME", home.Path());
            QProcess copies[2];
            for (int i = 0; i < 2; ++i) {
                copies[i].setProcessEnvironment(environment);
                copies[i].start(BEST_TIMES_WRITER, i == 0 ? odd : even);
            }
            // Once both are there, both are told to start at one moment a little later.
            for (QProcess &copy : copies)
                QVERIFY2(copy.waitForReadyRead(10000) && copy.readLine() == "ready\n",
                         qPrintable(QString("round %1: a copy did not start").arg(round)));
            const QByteArray start =
                QByteArray::number(QDateTime::currentMSecsSinceEpoch() + 50) + "\n";
            for (QProcess &copy : copies) {
                copy.write(start);
                QVERIFY(copy.waitForBytesWritten(10000)); // now, not once the other has ended
            }
            for (QProcess &copy : copies) {
                if (!copy.waitForFinished(20000)) copy.kill();
                QVERIFY2(copy.exitStatus() == QProcess::NormalExit && copy.exitCode() == 0,
                         qPrintable(QString("round %1: exit %2: %3")
                                        .arg(round)
                                        .arg(copy.exitCode())
                                        .arg(QString::fromUtf8(copy.readAllStandardError()))));
            }
            const TBestTimesFile file = ReadBestTimes(home.File());
            QCOMPARE(file.kind, TBestTimesFile::Usable);
            QStringList kept;
            for (int seconds : SecondsOf(file.entries))
                kept.append(QString::number(seconds));
            QVERIFY2(SecondsOf(file.entries) == Range(10, 1),
                     qPrintable(QString("round %1 kept %2").arg(round).arg(kept.join(' '))));
            QCOMPARE(leftovers(home.Folder()), QStringList{"replays"});
            // Each entry names its own replay, whole; the folder holds those and the last
            // game's, nothing half written.
            QStringList named{"last-game.morvane-replay"};
            for (const TBestTime &entry : file.entries) {
                const TReplayFile replay = ReadReplay(home.Folder() + "/replays/" + entry.Replay);
                QVERIFY2(replay.kind == TReplayFile::Usable &&
                             replay.replay.Result.Seconds == entry.Seconds,
                         qPrintable(QString("round %1: the %2-second entry names '%3': %4")
                                        .arg(round)
                                        .arg(entry.Seconds)
                                        .arg(entry.Replay, replay.problem)));
                named.append(entry.Replay);
            }
            named.sort();
            QCOMPARE(
                QDir(home.Folder() + "/replays")
                    .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name),
                named);
        }
    }
};

QTEST_MAIN(BestTimesTest)
#include "tst_best_times.moc"
