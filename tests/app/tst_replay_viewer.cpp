// Watching a recorded game: the viewer shows, at any moment it plays or seeks to, the very
// picture the live playground showed at that moment of the game, with the game's clock and
// objects in its caption; its keys move, pause and speed the playing within the game's
// bounds; a file that cannot be watched is refused with a message naming why; and watching
// records nothing, keeps no best time and is silent.
#include "TestSupport.h"

#include "Outside.h"
#include "Replay.h"
#include "uReplayViewer.h"

#include <QAccessible>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTest>

using namespace std::chrono_literals;

namespace {
// A live game with what its playground showed at chosen moments of its time.
struct LiveGame {
    TReplay replay;
    QMap<int, QImage> pictures; // by milliseconds since the click that started it
    QMap<int, QString> captions;
    QImage lossPicture; // while the loss message was open
    QString lossMessage;
    int lostAt = -1; // milliseconds
};

// Moments looked at: the start, just before and after a ball joins (each wipes the picture),
// the colour flash, god mode's text on and off, and late in the game.
const QList<int> kMoments = {0,    20,   990,  2000, 2990,  4990,  5000, 5020,
                             6010, 6400, 7770, 9990, 10000, 11500, 12290};

// A game of about twelve seconds: god mode on and off, the colour flash on and off, the
// pointer moving all the time round the middle; lost by leaving the playground.
LiveGame playLive() {
    LiveGame live;
    PlaygroundFixture playground(7);
    MessageBoxCatcher messages;
    TForm1 *form = playground.form;
    messages.whileOpen = [&] { live.lossPicture = form->Canvas->Image().copy(); };
    ClickPlayground(form);
    const QMap<int, char> keys = {{0, 'g'},    {2000, 'c'}, {4000, 'c'},
                                  {6000, 'g'}, {6500, 'g'}, {12200, 'g'}};
    for (int ms = 0; ms <= 12300 && playground.form; ms += 10) {
        if (ms > 0) SchedulerTesting::AdvanceTime(10);
        if (!playground.form || GameState.BallCount == 0) {
            live.lostAt = ms;
            break;
        }
        const QPoint to(191 + (ms / 10 * 7) % 40 - 20, 244 + (ms / 10 * 3) % 30 - 15);
        MovePointerTo(form, to);
        QTest::mouseMove(form, to);
        if (keys.contains(ms)) QTest::keyClick(form, keys[ms]);
        if (ms == 12300) {
            LoseByLeaving(form);
            live.lostAt = ms + 40;
            break;
        }
        if (kMoments.contains(ms)) {
            live.pictures[ms] = form->Canvas->Image().copy();
            live.captions[ms] = form->Caption();
        }
    }
    if (!messages.seen.isEmpty()) live.lossMessage = messages.seen.first().text;
    if (const TReplay *replay = PlayerOutside().LastReplay()) live.replay = *replay;
    return live;
}

// The viewer's picture as its window shows it, without the strip.
QImage shownPicture(TReplayViewer *viewer) {
    SchedulerTesting::AdvanceTime(viewer->FramePeriod() + 1ms); // the frame goes out
    const QImage surface = WindowSurface(viewer);
    const qreal ratio = viewer->devicePixelRatioF();
    return surface.copy(
        QRect(QPoint(0, 0), QSize(viewer->ClientWidth(), viewer->PictureHeight()) * ratio));
}

void key(TReplayViewer *viewer, Qt::Key k, char text = 0) {
    QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text ? QString(QChar(text)) : QString());
    QApplication::sendEvent(viewer, &press);
}

// A viewer shown on the manual clock, playing from the start.
struct Viewer {
    explicit Viewer(const TReplay &replay) : window(new TReplayViewer(nullptr, replay)) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) qFatal("the viewer was never shown");
    }
    ~Viewer() {
        delete window.data();
        ReleaseDeferred();
    }
    Viewer(const Viewer &) = delete;
    Viewer &operator=(const Viewer &) = delete;
    TReplayViewer *operator->() const { return window; }
    QPointer<TReplayViewer> window;
};

QString writeTemporary(const QTemporaryDir &dir, const QByteArray &bytes) {
    const QString path = dir.path() + "/game.morvane-replay";
    WriteFile(path, bytes);
    return path;
}
} // namespace

class ReplayViewerTest : public StrictTest {
    Q_OBJECT

    LiveGame live_;

  private slots:
    void initTestCase() {
        StartLikeTheProgram();
        live_ = playLive();
        QVERIFY2(live_.replay.Result.Seconds >= 12, qPrintable(QString("lost at %1 ms, %2 s: %3")
                                                                   .arg(live_.lostAt)
                                                                   .arg(live_.replay.Result.Seconds)
                                                                   .arg(live_.lossMessage)));
        QCOMPARE(live_.lossMessage, QString("You managed it for 12sec ..."));
        QCOMPARE(live_.pictures.size(), kMoments.size());
        SchedulerTesting::UseManualClock(true);
    }
    void cleanupTestCase() { SchedulerTesting::UseManualClock(false); }

    // Played at x1 and paused at each moment, the viewer shows what the live playground
    // showed then, and the game's caption after "Replay - ".
    void playingShowsTheLivePicture() {
        Viewer viewer(live_.replay);
        QCOMPARE(viewer->Caption(), QString("Replay - Time: 0sec Objects: 5"));
        int at = 0;
        for (int moment : kMoments) {
            SchedulerTesting::AdvanceTime(moment - at);
            at = moment;
            QCOMPARE(viewer->Position(), moment);
            key(viewer.window, Qt::Key_Space, ' ');
            QVERIFY(viewer->Paused());
            const QString differences =
                SurfaceDifferences(shownPicture(viewer.window), live_.pictures[moment]);
            QVERIFY2(differences.isEmpty(),
                     qPrintable(QString("at %1 ms: ").arg(moment) + differences));
            if (moment >= 1000) QCOMPARE(viewer->Caption(), "Replay - " + live_.captions[moment]);
            key(viewer.window, Qt::Key_Space, ' ');
        }
    }

    // Seeking to a moment, from before it or after it, shows the same picture as playing.
    void seekingShowsTheLivePicture_data() {
        QTest::addColumn<QList<int>>("path"); // seeks in 5-second steps, then the moment
        QTest::newRow("forward") << QList<int>{};
        QTest::newRow("back from the end") << QList<int>{+3};
        QTest::newRow("forward then back") << QList<int>{+2, -1};
    }
    void seekingShowsTheLivePicture() {
        QFETCH(QList<int>, path);
        for (int moment : kMoments) {
            Viewer viewer(live_.replay);
            key(viewer.window, Qt::Key_Space, ' '); // paused at 0
            for (int steps : path)
                for (int i = 0; i < std::abs(steps); ++i)
                    key(viewer.window, steps > 0 ? Qt::Key_Right : Qt::Key_Left);
            // Then to the moment itself, by whole seeks and the rest played.
            while (viewer->Position() > moment)
                key(viewer.window, Qt::Key_Left);
            while (viewer->Position() + TReplayViewer::kSeekMilliseconds <= moment)
                key(viewer.window, Qt::Key_Right);
            key(viewer.window, Qt::Key_Space, ' ');
            SchedulerTesting::AdvanceTime(int(moment - viewer->Position()));
            key(viewer.window, Qt::Key_Space, ' ');
            QCOMPARE(viewer->Position(), moment);
            const QString differences =
                SurfaceDifferences(shownPicture(viewer.window), live_.pictures[moment]);
            QVERIFY2(differences.isEmpty(),
                     qPrintable(QString("at %1 ms: ").arg(moment) + differences));
        }
    }

    // The end: the picture as the loss message showed, the message in the strip, and there
    // it stays.
    void theEndStays() {
        Viewer viewer(live_.replay);
        key(viewer.window, Qt::Key_Plus, '+');
        key(viewer.window, Qt::Key_Plus, '+'); // x4
        SchedulerTesting::AdvanceTime(live_.lostAt / 4 + 100);
        QVERIFY(viewer->Ended());
        QCOMPARE(viewer->MessageLabel()->text(), live_.lossMessage);
        QCOMPARE(viewer->Caption(), QString("Replay - Time: %1sec Objects: %2")
                                        .arg(live_.replay.Result.Seconds)
                                        .arg(live_.replay.Result.Objects));
        const QString differences =
            SurfaceDifferences(shownPicture(viewer.window), live_.lossPicture);
        QVERIFY2(differences.isEmpty(), qPrintable(differences));
        const std::int64_t end = viewer->Position();
        QVERIFY(end >= live_.lostAt - 40 && end <= live_.lostAt);
        SchedulerTesting::AdvanceTime(3000);
        QCOMPARE(viewer->Position(), end);
        QVERIFY(viewer.window);
    }

    // Each key from a known state: where the replay stands after, how fast, whether paused.
    void keys_data() {
        QTest::addColumn<int>("playFirst"); // ms played at x1 before the keys
        QTest::addColumn<QString>("keys");  // S space, L left, R right, + faster, - slower, H home
        QTest::addColumn<int>("playAfter");
        QTest::addColumn<int>("position"); // -1: the end
        QTest::addColumn<int>("speed");    // in quarters
        QTest::addColumn<bool>("paused");
        QTest::newRow("space pauses") << 1000 << "S" << 1000 << 1000 << 4 << true;
        QTest::newRow("space again plays on") << 1000 << "SS" << 1000 << 2000 << 4 << false;
        QTest::newRow("left at the start") << 2000 << "L" << 0 << 0 << 4 << false;
        QTest::newRow("left") << 7000 << "L" << 0 << 2000 << 4 << false;
        QTest::newRow("left twice") << 11000 << "LL" << 500 << 1500 << 4 << false;
        QTest::newRow("right") << 1000 << "R" << 10 << 6010 << 4 << false;
        QTest::newRow("right while paused") << 1000 << "SR" << 1000 << 6000 << 4 << true;
        QTest::newRow("right past the end") << 9000 << "R" << 0 << -1 << 4 << false;
        QTest::newRow("right at the end") << 9000 << "RR" << 1000 << -1 << 4 << false;
        QTest::newRow("left from the end") << 9000 << "RL" << 0 << -5000 << 4 << false;
        QTest::newRow("faster") << 0 << "+" << 1000 << 2000 << 8 << false;
        QTest::newRow("as fast as it goes") << 0 << "+++++++" << 10 << 160 << 64 << false;
        QTest::newRow("slower") << 0 << "-" << 1000 << 500 << 2 << false;
        QTest::newRow("as slow as it goes") << 0 << "-----" << 1000 << 250 << 1 << false;
        QTest::newRow("slower then faster") << 0 << "--++" << 1000 << 1000 << 4 << false;
        QTest::newRow("home") << 7000 << "H" << 0 << 0 << 4 << false;
        QTest::newRow("home plays when paused") << 7000 << "SH" << 500 << 500 << 4 << false;
        QTest::newRow("home at the end") << 9000 << "RH" << 1000 << 1000 << 4 << false;
        QTest::newRow("home keeps the speed") << 1000 << "-H" << 1000 << 500 << 2 << false;
    }
    void keys() {
        QFETCH(int, playFirst);
        QFETCH(QString, keys);
        QFETCH(int, playAfter);
        QFETCH(int, position);
        QFETCH(int, speed);
        QFETCH(bool, paused);
        Viewer viewer(live_.replay);
        SchedulerTesting::AdvanceTime(playFirst);
        std::int64_t end = -1;
        for (QChar k : keys) {
            switch (k.toLatin1()) {
            case 'S':
                key(viewer.window, Qt::Key_Space, ' ');
                break;
            case 'L':
                key(viewer.window, Qt::Key_Left);
                break;
            case 'R':
                key(viewer.window, Qt::Key_Right);
                if (viewer->Ended()) end = viewer->Position();
                break;
            case '+':
                key(viewer.window, Qt::Key_Plus, '+');
                break;
            case '-':
                key(viewer.window, Qt::Key_Minus, '-');
                break;
            case 'H':
                key(viewer.window, Qt::Key_Home);
                break;
            }
        }
        SchedulerTesting::AdvanceTime(playAfter);
        if (position == -1) {
            QVERIFY(viewer->Ended());
            QVERIFY(end > 12000);
            QCOMPARE(viewer->Position(), end);
            QCOMPARE(viewer->MessageLabel()->text(), live_.lossMessage);
        } else if (position < -1) {
            QVERIFY(!viewer->Ended());
            QVERIFY(end > 12000);
            QCOMPARE(viewer->Position(), end + position);
        } else {
            QCOMPARE(viewer->Position(), position);
        }
        QCOMPARE(viewer->Speed(), speed);
        QCOMPARE(viewer->Paused(), paused);
        // The strip says where it stands and how fast.
        const QString speedText =
            speed >= 4 ? QString("x%1").arg(speed / 4) : QString("x0.%1").arg(25 * speed);
        QVERIFY2(viewer->StatusLabel()->text().endsWith(" " + speedText),
                 qPrintable(viewer->StatusLabel()->text()));
        const std::int64_t seconds = viewer->Position() / 1000;
        QVERIFY2(
            viewer->StatusLabel()->text().startsWith(
                QString("%1:%2 / 0:12").arg(seconds / 60).arg(seconds % 60, 2, 10, QChar('0'))),
            qPrintable(viewer->StatusLabel()->text()));
    }

    // Opened from the command line the viewer is the program's only window: assistive
    // technology reads it as a frame, named by its caption as that follows the game.
    void aViewerOfItsOwnIsAFrame() {
        Viewer viewer(live_.replay);
        const QAccessibleInterface *a = QAccessible::queryAccessibleInterface(viewer.window);
        QVERIFY(a);
        QCOMPARE(a->role(), QAccessible::Window);
        QCOMPARE(a->text(QAccessible::Name), QString("Replay - Time: 0sec Objects: 5"));
        SchedulerTesting::AdvanceTime(1000);
        QCOMPARE(a->text(QAccessible::Name), QString("Replay - Time: 1sec Objects: 5"));
    }

    void escapeCloses() {
        Viewer viewer(live_.replay);
        SchedulerTesting::AdvanceTime(500);
        key(viewer.window, Qt::Key_Escape, '\x1b');
        ReleaseDeferred();
        QVERIFY(!viewer.window);
    }

    // A file that cannot be watched opens no viewer; a message names the reason.
    void refusedFiles_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QByteArray good = FormatReplay(live_.replay);
        QTest::newRow("cut short") << good.left(good.size() / 2) << "the file is damaged";
        QByteArray flipped = good;
        flipped[flipped.size() - 3] = char(flipped[flipped.size() - 3] ^ 0x10);
        QTest::newRow("a bit flipped") << flipped << "checksum does not match";
        QByteArray newer = good;
        newer[8] = char(kReplayFormat + 1);
        QTest::newRow("newer") << newer << "newer version of the game";
        TReplay other = live_.replay;
        other.Rules = "morvane-99";
        QTest::newRow("other rules") << FormatReplay(other) << "morvane-99";
        QTest::newRow("not a replay") << QByteArray("{\"version\": 1}") << "not a replay";
        QTest::newRow("missing") << QByteArray() << "cannot be read";
    }
    void refusedFiles() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        const QTemporaryDir dir;
        const QString path =
            bytes.isEmpty() ? dir.path() + "/missing.morvane-replay" : writeTemporary(dir, bytes);
        MessageBoxCatcher messages;
        TReplayViewer *viewer = OpenReplayViewer(nullptr, path);
        QVERIFY(!viewer);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen.first().title, QString("Mor-Vane"));
        const QString text = messages.seen.first().text;
        QVERIFY2(text.startsWith("The replay " + QFileInfo(path).fileName() + " cannot be watched"),
                 qPrintable(text));
        QVERIFY2(text.contains(reason), qPrintable(text));
    }

    // Watched to its end at every speed and seeking about, a game leaves the best-times
    // file, the table, the last game's replay and the sound alone.
    void watchingRecordsNothing() {
        SchedulerTesting::UseManualClock(false);
        TReplay played;
        {
            PlaygroundFixture playground(3);
            MessageBoxCatcher messages;
            ClickPlayground(playground.form);
            SchedulerTesting::AdvanceTime(2300);
            LoseByLeaving(playground.form);
            QCOMPARE(messages.seen.size(), 1);
            played = *PlayerOutside().LastReplay();
        }
        SchedulerTesting::UseManualClock(true);
        const QString bestTimes =
            QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/morvane/best-times.json";
        QVERIFY(QFile::exists(bestTimes));
        QFile before(bestTimes);
        QVERIFY(before.open(QIODevice::ReadOnly));
        const QByteArray bytes = before.readAll();
        const QDateTime modified = QFileInfo(bestTimes).lastModified();
        const QList<TBestTime> table = BestTimes.Table();
        const int recorded = BestTimes.Recorded();
        const TReplay *last = PlayerOutside().LastReplay();
        const QByteArray lastBytes = FormatReplay(*last);
        SoundRecorder sounds;
        for (const TReplay &replay : {played, live_.replay}) {
            Viewer viewer(replay);
            for (const char *keys : {"++++", "H-", "RRRR", "LLH"}) {
                for (const char *k = keys; *k; ++k)
                    key(viewer.window,
                        *k == '+'   ? Qt::Key_Plus
                        : *k == '-' ? Qt::Key_Minus
                        : *k == 'R' ? Qt::Key_Right
                        : *k == 'L' ? Qt::Key_Left
                                    : Qt::Key_Home,
                        *k == '+' || *k == '-' ? *k : 0);
                SchedulerTesting::AdvanceTime(4000);
            }
        }
        QCOMPARE(sounds.Played(), QStringList());
        QCOMPARE(BestTimes.Recorded(), recorded);
        QCOMPARE(BestTimes.Table(), table);
        QCOMPARE(PlayerOutside().LastReplay(), last);
        QCOMPARE(FormatReplay(*PlayerOutside().LastReplay()), lastBytes);
        QFile after(bestTimes);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), bytes);
        QCOMPARE(QFileInfo(bestTimes).lastModified(), modified);
    }
};

QTEST_MAIN(ReplayViewerTest)
#include "tst_replay_viewer.moc"
