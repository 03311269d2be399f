// The game's side of the world table against the real morvane-server of this build, on
// loopback: taking part, a run on the boards, a name refused, a world replay watched, a server
// away during a game, a damaged key.
#include "BestTimes.h"
#include "Outbox.h"
#include "PlayerKey.h"
#include "RecordedGame.h"
#include "Replay.h"
#include "Settings.h"
#include "TestSupport.h"
#include "WorldHttp.h"
#include "WorldTable.h"
#include "WorldTestSupport.h"
#include "uReplayViewer.h"
#include "uWorldTable.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QProcess>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {
const QString kName = QString::fromUtf8("Zoë O'Neil & Co");

void takePart(const QString &server, const QString &name) {
    WorldTable().BackOff = [](int) { return 200ms; };
    WorldTable().RequestTimeout = 2000ms;
    WorldTable().Configure({true, server, name, {}});
}

bool readyToPlay() {
    return WorldTable().Registered() && WorldTable().HoldsTicket();
}
} // namespace

class TestWorldTable : public StrictTest {
    Q_OBJECT

  private slots:
    // morvane --server URL --player NAME takes part for that run, the settings unchanged.
    void theCommandLineTakesPartForOneRun() {
        const DataHome data;
        const ConfigHome config;
        WorldServer server;
        QVERIFY(server.Start());
        QProcess game;
        game.setProcessChannelMode(QProcess::ForwardedChannels);
        game.start(MORVANE_BINARY, {"--mute", "--server", server.Url(), "--player", kName});
        QVERIFY(game.waitForStarted(10000));
        TPlayerKey key;
        TWorldHttp http;
        http.SetServer(QUrl(server.Url()), {});
        http.SetKey(&key);
        QString name;
        const bool registered = WaitFor([&] {
            QFile file(TBestTimes::Folder() + "/" + TPlayerKey::FileName);
            QString why;
            if (!file.exists() || !key.LoadOrMake(TBestTimes::Folder(), &why)) return false;
            bool came = false;
            http.Send({"GET", "/v1/players/me", {}, {}, true, 4096}, &http,
                      [&](const TWorldAnswer &answer) {
                          came = true;
                          if (answer.Came() && answer.Status == 200)
                              name = ParsePlayerAnswer(answer.Body).value_or(QString());
                      });
            WaitFor([&] { return came; }, 5s);
            return !name.isEmpty();
        });
        game.kill();
        game.waitForFinished(5000);
        QVERIFY(registered);
        QCOMPARE(name, kName);
        const QSettings conf(TSettings::FilePath(), QSettings::IniFormat);
        QVERIFY(!conf.contains("online/server"));
        QVERIFY(!conf.contains("online/take-part"));
    }

    void cleanup() { WorldTable().Configure({}); }

    void aRunReachesTheBoard() {
        const DataHome data; // each case a new player on a new computer
        const ConfigHome config;
        WorldServer server;
        QVERIFY(server.Start());
        takePart(server.Url(), kName);
        QVERIFY2(WaitFor(readyToPlay), qPrintable(WorldTable().Status()));

        // Kept as the other settings are, the key readable by the player alone.
        const QSettings conf(TSettings::FilePath(), QSettings::IniFormat);
        QCOMPARE(conf.value("online/server").toString(), server.Url());
        QCOMPARE(conf.value("online/player").toString(), kName);
        QCOMPARE(conf.value("online/take-part").toString(), QString("true"));
        const QFileInfo key(TBestTimes::Folder() + "/" + TPlayerKey::FileName);
        QCOMPARE(key.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);

        const PlayedGame played = PlayInRealTime(2500);
        QVERIFY(played.lost);
        QVERIFY(played.seconds >= 1);
        QCOMPARE(played.outboxRuns, 1); // on disk before the message showed
        QVERIFY(WaitFor([] { return OutboxFiles().isEmpty(); }));

        const std::optional<TBoardEntry> entry = BoardEntryNamed(kName, 60s);
        QVERIFY2(entry, "the run never reached the board");
        QCOMPARE(entry->Seconds, played.seconds);
        QCOMPARE(entry->Rank, 1);

        // Watched as the player's own runs are: the replay re-simulates from the ticket's seed.
        const QByteArray replayBytes = WorldReplay(entry->Replay).first;
        const TReplayFile replay = ParseReplay(replayBytes);
        QCOMPARE(replay.kind, TReplayFile::Usable);
        QCOMPARE(replay.replay.Result.Seconds, played.seconds);
        // Played from the ticket's seed, it re-simulates as any game does.
        QTemporaryDir folder;
        WriteFile(folder.filePath("world.morvane-replay"), replayBytes);
        QProcess verify;
        verify.start(MORVANE_BINARY, {"--verify", folder.filePath("world.morvane-replay")});
        QVERIFY(verify.waitForFinished(30000));
        QCOMPARE(verify.exitCode(), 0);
        QVERIFY2(verify.readAllStandardOutput().startsWith(
                     "seconds=" + QByteArray::number(played.seconds) + " "),
                 "not the game shown");
        QVERIFY(WorldTable().HoldsTicket()); // and the next game has its own

        // Killed after the send and before the removal: sent again at the next start, it is
        // answered as the same run and makes no second entry.
        const TWorldRun first = WorldTable().Answered().first();
        QString why;
        QCOMPARE(
            TOutbox(TBestTimes::Folder() + "/outbox")
                .Put(TOutbox::Make(played.seconds, entry->Objects, {}, replayBytes), 100ms, &why),
            TOutbox::Written);
        WorldTable().Start();
        QVERIFY(WaitFor([] { return OutboxFiles().isEmpty(); }));
        QCOMPARE(WorldTable().Answered().first().Run, first.Run);
        QCOMPARE(WorldTable().Answered().first().State, QString("board"));

        // The world view: the own entry marked, the run's state, and Watch opens the viewer.
        InsideModal<TWorldTableForm>(
            [] { (new TWorldTableForm(nullptr))->ShowModal(); },
            [&](TWorldTableForm *window) {
                TStringGrid *board = window->BoardGrid();
                QVERIFY(WaitFor([&] { return board->RowCount() > 0; }, 10s));
                QVERIFY(board->Cell(1, 0).endsWith(kName));
                QVERIFY(board->Cell(1, 0) != kName); // marked as the player's own
                QVERIFY(board->IsLinkCell(TWorldTableForm::kReplayColumn, 0));
                QVERIFY(WaitFor([&] {
                    return window->RunsGrid()->RowCount() == 1 &&
                           window->RunsGrid()->Cell(3, 0) == "on the board";
                }));
                bool watched = false;
                InsideModal<TReplayViewer>(
                    [&] {
                        emit board->OnCellClick(board, TWorldTableForm::kReplayColumn, 0);
                        WaitFor([&] { return watched; }, 10s);
                    },
                    [&](TReplayViewer *viewer) {
                        watched = true;
                        viewer->close();
                    });
                QVERIFY(watched);
                window->close();
            });
    }

    void aNameTheServerRefuses_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a sign") << "<script>"
                                << "<";
        QTest::newRow("too short") << "Z"
                                   << "2";
    }
    void aNameTheServerRefuses() {
        QFETCH(QString, name);
        QFETCH(QString, reason);
        const DataHome data; // each case a new player on a new computer
        const ConfigHome config;
        WorldServer server;
        QVERIFY(server.Start());
        WorldTable().BackOff = [](int) { return 200ms; };
        // Entered in the window as the player does; the server's reason shows there.
        InsideModal<TWorldTableForm>(
            [] { (new TWorldTableForm(nullptr))->ShowModal(); },
            [&](TWorldTableForm *window) {
                window->ServerEdit()->setText(server.Url());
                window->NameEdit()->setText(name);
                window->TakePartBox()->click();
                QVERIFY(WaitFor([] { return !WorldTable().NameProblem().isEmpty(); }));
                QVERIFY2(WorldTable().NameProblem().contains(reason),
                         qPrintable(WorldTable().NameProblem()));
                QVERIFY(window->StatusLabel()->text().contains(WorldTable().NameProblem()));
                window->close();
            });
        QVERIFY(!WorldTable().HoldsTicket());
        const QSettings conf(TSettings::FilePath(), QSettings::IniFormat);
        QCOMPARE(conf.value("online/player").toString(), name);
    }

    // Stopped in the middle of a game, back five seconds after the loss: the run waits in the
    // outbox and reaches the board without another game.
    void aServerAwayDuringTheGame() {
        const DataHome data; // each case a new player on a new computer
        const ConfigHome config;
        WorldServer server;
        QVERIFY(server.Start());
        takePart(server.Url(), kName);
        QVERIFY(WaitFor(readyToPlay));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not answer"));
        bool stopped = false;
        const PlayedGame played = PlayInRealTime(3000, [&](int ms) {
            if (ms != 200) return; // its start has reached the server by now
            server.Stop();
            stopped = true;
        });
        QVERIFY(played.lost);
        QVERIFY2(stopped, "the game ended before the server was stopped");
        QCOMPARE(played.outboxRuns, 1);
        QTest::qWait(5000);
        QCOMPARE(OutboxFiles().size(), 1); // nothing answered for it yet
        QVERIFY(server.Start());
        QVERIFY(WaitFor([] { return OutboxFiles().isEmpty(); }));
        const std::optional<TBoardEntry> entry = BoardEntryNamed(kName, 60s);
        QVERIFY2(entry, "the run never reached the board");
        QCOMPARE(entry->Seconds, played.seconds);
    }

    // A game that starts before a ticket came plays exactly as it does offline, and goes to
    // the player's history, not the boards.
    void aGameWithoutATicket() {
        const DataHome data;
        const ConfigHome config;
        WorldServer server;
        QVERIFY(server.Start());
        RecordedGameOptions options;
        options.seed = 11;
        options.end = RecordedGameOptions::End::Leave;
        options.endAtMs = 2500;
        const QByteArray offline = RecordGame(options);
        QVERIFY(OutboxFiles().isEmpty()); // not taking part: nothing kept for the server
        // Away until the game is over, so that no ticket can come first.
        server.Stop();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not answer"));
        takePart(server.Url(), kName);
        QCOMPARE(RecordGame(options), offline);
        QCOMPARE(OutboxFiles().size(), 1);
        QVERIFY(server.Start());
        QVERIFY(WaitFor([] { return OutboxFiles().isEmpty(); }));
        QString state;
        QObject context;
        QVERIFY(WaitFor(
            [&] {
                bool came = false;
                WorldTable().FetchOwnRuns(&context, [&](std::optional<QList<TWorldRun>> runs) {
                    came = true;
                    if (runs && !runs->isEmpty()) state = runs->first().State;
                });
                WaitFor([&] { return came; }, 5s);
                return state == "offline";
            },
            60s));
    }

    // The server knows a key by one name: another one given later is not taken, and says so.
    void aRegisteredNameStays() {
        const DataHome data;
        const ConfigHome config;
        WorldServer server;
        QVERIFY(server.Start());
        takePart(server.Url(), kName);
        QVERIFY(WaitFor(readyToPlay));
        takePart(server.Url(), "Somebody Else");
        QVERIFY(WaitFor([] { return WorldTable().Registered(); }));
        QCOMPARE(WorldTable().Name(), kName);
        QVERIFY2(WorldTable().Status().contains(kName), qPrintable(WorldTable().Status()));
        QVERIFY(WaitFor(readyToPlay)); // and plays on as that player
    }

    // An account deleted (from another computer with the same key, say): the key is kept
    // aside, and a new one takes part under the name, free again for it after its quarantine
    // only, so the server refuses the name and says why.
    void aDeletedAccount() {
        const DataHome data;
        const ConfigHome config;
        WorldServer server;
        QVERIFY(server.Start());
        takePart(server.Url(), kName);
        QVERIFY(WaitFor(readyToPlay));
        TPlayerKey key;
        QString why;
        QVERIFY(key.LoadOrMake(TBestTimes::Folder(), &why));
        TWorldHttp http;
        http.SetServer(QUrl(server.Url()), {});
        http.SetKey(&key);
        int status = 0;
        http.Send({"DELETE", "/v1/players/me", {}, {}, true, 4096}, &http,
                  [&](const TWorldAnswer &answer) { status = answer.Status; });
        QVERIFY(WaitFor([&] { return status != 0; }));
        QCOMPARE(status, 200);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("deleted the account .* a new key"));
        WorldTable().Start(); // the next start registers again
        QVERIFY2(WaitFor([] { return !WorldTable().NameProblem().isEmpty(); }),
                 qPrintable(WorldTable().Status()));
        QCOMPARE(QDir(TBestTimes::Folder()).entryList({TPlayerKey::FileName + ".damaged-*"}).size(),
                 1);
        TPlayerKey fresh;
        QVERIFY(fresh.LoadOrMake(TBestTimes::Folder(), &why));
        QVERIFY(fresh.PublicHex() != key.PublicHex());
    }

    // A damaged key is kept aside and a new one made, which registers as a new player.
    void aDamagedKey() {
        const DataHome data; // each case a new player on a new computer
        const ConfigHome config;
        WorldServer server;
        QVERIFY(server.Start());
        WriteFile(TBestTimes::Folder() + "/" + TPlayerKey::FileName, "morvane-player-key 1\nnot\n");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("player.key was damaged"));
        takePart(server.Url(), kName);
        QVERIFY(WaitFor(readyToPlay));
        const QStringList aside =
            QDir(TBestTimes::Folder()).entryList({TPlayerKey::FileName + ".damaged-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(TBestTimes::Folder() + "/" + TPlayerKey::FileName);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QVERIFY(!ParsePlayerKey(kept.readAll()).isEmpty());
    }
};

QTEST_MAIN(TestWorldTable)
#include "tst_world_table.moc"
