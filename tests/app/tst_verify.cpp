// morvane --verify FILE, run as a player or a checker would, with no display at all: a
// recorded game plays again and its result is printed; a replay claiming a longer game, or
// one with ticks outside the schedule, differs (exit code 1) and says where; a damaged,
// newer, missing or unreadable file gets one line on standard error (3); a replay the game
// kept is checked where it lies. Nothing is written to the player's data.
#include "TestSupport.h"

#include "Outside.h"
#include "Replay.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kProgram = MORVANE_BINARY;
constexpr int kPatienceMilliseconds = 30'000;

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome verify(const QString &file, const QString &dataHome) {
    const QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    environment.insert("XDG_DATA_HOME", dataHome);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, {"--verify", file});
    if (!process.waitForFinished(kPatienceMilliseconds)) {
        process.kill();
        process.waitForFinished();
        QTest::qFail("--verify was still running", __FILE__, __LINE__);
        return {};
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}

// A game of a few seconds in god mode, lost by leaving once god mode is off; `outside` runs
// the clock's seconds as ticks outside the schedule, as tests do.
TReplay recordGame(bool outside) {
    PlaygroundFixture playground(31);
    MessageBoxCatcher messages;
    QTest::keyClick(playground.form, 'g');
    ClickPlayground(playground.form);
    SchedulerTesting::AdvanceTime(3500);
    if (outside) PassSeconds(playground.form, 10);
    QTest::keyClick(playground.form, 'g');
    LoseByLeaving(playground.form);
    return *PlayerOutside().LastReplay();
}

void write(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}
} // namespace

class VerifyTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    void replaysAreCheckedWithoutADisplay() {
        QTemporaryDir dir;
        const QString dataHome = dir.filePath("data");
        QDir().mkpath(dataHome);
        const TReplay game = recordGame(false);
        const TReplayResult &r = game.Result;
        QCOMPARE(r.Seconds, 3);

        write(dir.filePath("game"), FormatReplay(game));
        Outcome o = verify(dir.filePath("game"), dataHome);
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(
            o.out,
            QString("seconds=%1 objects=%2 ticks=%3\n").arg(r.Seconds).arg(r.Objects).arg(r.Ticks));
        QCOMPARE(o.err, QString());

        TReplay longer = game;
        longer.Result.Seconds += 2;
        longer.SecondHashes << 7 << 8;
        write(dir.filePath("longer"), FormatReplay(longer));
        o = verify(dir.filePath("longer"), dataHome);
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.out.startsWith("differs at second 4: the game was lost at second 3"),
                 qPrintable(o.out));

        write(dir.filePath("outside"), FormatReplay(recordGame(true)));
        o = verify(dir.filePath("outside"), dataHome);
        QCOMPARE(o.exitCode, 1);
        QVERIFY2(o.out.contains("outside the timers' schedule"), qPrintable(o.out));

        QByteArray damaged = FormatReplay(game);
        damaged[damaged.size() / 2] = char(damaged[damaged.size() / 2] ^ 4);
        write(dir.filePath("damaged"), damaged);
        QByteArray newer = FormatReplay(game);
        newer[8] = 2;
        write(dir.filePath("newer"), newer);
        const QList<std::pair<QString, QString>> unusable = {
            {"damaged", "checksum does not match"},
            {"newer", "newer version of the game"},
            {"missing", "cannot be read"},
        };
        for (const auto &[name, reason] : unusable) {
            o = verify(dir.filePath(name), dataHome);
            QCOMPARE(o.exitCode, 3);
            QCOMPARE(o.out, QString());
            QVERIFY2(o.err.startsWith(QFileInfo(kProgram).fileName() + ": " + dir.filePath(name) +
                                      ": ") &&
                         o.err.contains(reason) && o.err.count('\n') == 1,
                     qPrintable(o.err));
        }
        // No best time, no replay, nothing else written for the player.
        QCOMPARE(QDir(dataHome).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // The replay the game keeps of a game played is checked as it lies on disk.
    void keptReplaysAreChecked() {
        QTemporaryDir dir;
        const TReplay game = recordGame(false);
        const QString kept = BestTimes.LastGameReplayPath();
        QVERIFY(kept.endsWith("/morvane/replays/last-game.morvane-replay"));
        const Outcome o = verify(kept, dir.path());
        QCOMPARE(o.exitCode, 0);
        QCOMPARE(o.out, QString("seconds=%1 objects=%2 ticks=%3\n")
                            .arg(game.Result.Seconds)
                            .arg(game.Result.Objects)
                            .arg(game.Result.Ticks));
        QCOMPARE(o.err, QString());
    }
};

QTEST_MAIN(VerifyTest)
#include "tst_verify.moc"
