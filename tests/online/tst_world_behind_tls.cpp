// The game's side of the world table against the real morvane-server of this build behind
// Debian's nginx, configured from the package's example site, over HTTPS with a certificate
// authority of the suite's own: a game played and verified through the proxy, the proxy's
// certificate refused without its authority, and the game program taking part through it.
// All on loopback: nginx reaches the server from 127.0.0.2, the proxy the server trusts.
#include "BestTimes.h"
#include "PlayerKey.h"
#include "Replay.h"
#include "Settings.h"
#include "TestSupport.h"
#include "TlsProxy.h"
#include "WorldHttp.h"
#include "WorldTable.h"
#include "WorldTestSupport.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <memory>

using namespace std::chrono_literals;

namespace {
void takePart(const QString &server, const QString &name, const QString &authority) {
    WorldTable().BackOff = [](int) { return 200ms; };
    WorldTable().RequestTimeout = 5000ms;
    WorldTable().Configure({true, server, name, authority});
}

bool readyToPlay() {
    return WorldTable().Registered() && WorldTable().HoldsTicket();
}

// What the server itself, asked on its loopback port past the proxy, answers for the key in
// the current data home: its status (401 for a key it does not know) and the player's name.
struct OnServer {
    int status = 0;
    QString name;
};
OnServer askServer(const QString &serverUrl) {
    OnServer found;
    TPlayerKey key;
    QString why;
    if (!QFile::exists(TBestTimes::Folder() + "/" + TPlayerKey::FileName) ||
        !key.LoadOrMake(TBestTimes::Folder(), &why))
        return found;
    TWorldHttp http;
    http.SetServer(QUrl(serverUrl), {});
    http.SetKey(&key);
    bool came = false;
    http.Send({"GET", "/v1/players/me", {}, {}, true, 4096}, &http,
              [&](const TWorldAnswer &answer) {
                  came = true;
                  found.status = answer.Status;
                  if (answer.Came() && answer.Status == 200)
                      found.name = ParsePlayerAnswer(answer.Body).value_or(QString());
              });
    WaitFor([&] { return came; }, 5s);
    return found;
}

} // namespace

class TestWorldBehindTls : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (const QString missing = TlsProxy::Missing(); !missing.isEmpty())
            QSKIP(qPrintable(missing + " not installed (./dev installs it)"));
        QVERIFY(server_.Start());
        proxy_ = std::make_unique<TlsProxy>(server_.Port());
        QString why;
        QVERIFY2(proxy_->Start(why), qPrintable(why));
        // Another authority, which signed nothing of the proxy's.
        QVERIFY(other_.isValid());
        QVERIFY2(TlsProxy::MakeAuthority(other_.path(), "other", why), qPrintable(why));
        // The proxy's authority cut short, the rest of it garbage.
        QFile authority(proxy_->Authority());
        QVERIFY(authority.open(QIODevice::ReadOnly));
        WriteFile(other_.filePath("damaged.pem"), authority.read(authority.size() / 2) +
                                                      QByteArray(300, '\xff') +
                                                      "\n-----END CERTIFICATE-----\n");
    }

    void cleanupTestCase() {
        if (!proxy_) return;
        proxy_->Stop();
        if (const QByteArray log = proxy_->ErrorLog(); !log.isEmpty())
            qInfo("nginx: %s", log.constData());
    }

    void cleanup() { WorldTable().Configure({}); }

    // With the authority: registered, a ticket held, a game played in real time, verified,
    // on the board, and its replay downloaded, all through nginx.
    void aRunThroughTheProxy() {
        const DataHome data;
        const ConfigHome config;
        const QString name = "Behind the proxy";
        takePart(proxy_->Https(), name, proxy_->Authority());
        QVERIFY2(WaitFor(readyToPlay), qPrintable(WorldTable().Status()));
        QCOMPARE(WorldTable().Status(), QString("Taking part as %1.").arg(name));
        const OnServer registered = askServer(server_.Url());
        QCOMPARE(registered.status, 200);
        QCOMPARE(registered.name, name);

        const PlayedGame played = PlayInRealTime(2500);
        QVERIFY(played.lost);
        QVERIFY(played.seconds >= 1);
        QCOMPARE(played.outboxRuns, 1);
        QVERIFY(WaitFor([] { return OutboxFiles().isEmpty(); }, 60s));
        QCOMPARE(WorldTable().Answered().size(), 1);
        // Verified by the server's worker: the player's own runs, asked through the proxy.
        QString state;
        QObject context;
        QVERIFY2(WaitFor(
                     [&] {
                         bool came = false;
                         WorldTable().FetchOwnRuns(&context,
                                                   [&](std::optional<QList<TWorldRun>> runs) {
                                                       came = true;
                                                       if (runs && !runs->isEmpty())
                                                           state = runs->first().State;
                                                   });
                         WaitFor([&] { return came; }, 10s);
                         if (state != "board") QTest::qWait(200);
                         return state == "board";
                     },
                     60s),
                 qPrintable(state));

        const std::optional<TBoardEntry> entry = BoardEntryNamed(name, 30s);
        QVERIFY2(entry, "the run is not on the board fetched through the proxy");
        QCOMPARE(entry->Seconds, played.seconds);

        const auto [bytes, why] = WorldReplay(entry->Replay);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        const TReplayFile replay = ParseReplay(bytes);
        QCOMPARE(replay.kind, TReplayFile::Usable);
        QCOMPARE(replay.replay.Result.Seconds, played.seconds);
        // The game spoke HTTP/2 to the proxy, as the site offers it, bodies and all.
        const QStringList requests = proxy_->AccessLog();
        QVERIFY2(requests.contains("HTTP/2.0 POST /v1/runs 200"), qPrintable(requests.join('\n')));
        const QRegularExpression download("^HTTP/2.0 GET /v1/replays/\\w+ 200$");
        QCOMPARE(requests.filter(download).size(), 1);
        QCOMPARE(requests.filter(QRegularExpression("^HTTP/2.0 ")), requests);

        // The same bytes as the server itself gives on loopback: nothing lost on the way.
        WorldTable().Configure({true, server_.Url(), name, {}});
        QCOMPARE(WorldReplay(entry->Replay).first, bytes);
    }

    // The proxy's certificate not believed, or its plain port: nothing reaches the server,
    // and the player is told as of any server that does not answer. Also when the setting
    // changes while the game runs, after requests through the proxy with its authority.
    void notWithoutItsAuthority_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("authority");
        QTest::addColumn<bool>("afterTheAuthority");
        QTest::addColumn<QString>("reason"); // on stderr
        const QString https = proxy_->Https();
        for (const bool after : {false, true}) {
            const char *when = after ? ", after the authority" : "";
            const QString refused = "SSL handshake failed";
            QTest::addRow("none%s", when) << https << QString() << after << refused;
            QTest::addRow("another authority%s", when)
                << https << other_.filePath("other.pem") << after << refused;
            QTest::addRow("a file that is not there%s", when)
                << https << other_.filePath("missing.pem") << after << refused;
            QTest::addRow("a damaged file%s", when)
                << https << other_.filePath("damaged.pem") << after << refused;
        }
        // The site's plain port sends to HTTPS; the game follows no redirect.
        QTest::newRow("plain HTTP")
            << QString("http://localhost:%1").arg(proxy_->HttpPort()) << proxy_->Authority()
            << false << QString("the server sends elsewhere");
    }
    void notWithoutItsAuthority() {
        QFETCH(QString, server);
        QFETCH(QString, authority);
        QFETCH(bool, afterTheAuthority);
        QFETCH(QString, reason);
        const ConfigHome config;
        if (afterTheAuthority) {
            const DataHome before;
            takePart(proxy_->Https(), QString("Before %1").arg(++players_), proxy_->Authority());
            QVERIFY2(WaitFor(readyToPlay), qPrintable(WorldTable().Status()));
        }
        const DataHome data; // a new player, who registers first
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("^morvane: the world table at " +
                               QRegularExpression::escape(server) + " does not answer \\(" +
                               QRegularExpression::escape(reason) + ".*\\); results wait"));
        takePart(server, QString("Not Believed %1").arg(++players_), authority);
        const QString away("The world table does not answer; results wait and go later.");
        QVERIFY2(WaitFor([&] { return WorldTable().Status() == away; }),
                 qPrintable(WorldTable().Status()));
        QTest::qWait(1000); // tried again meanwhile, after its short back-off
        QCOMPARE(WorldTable().Status(), away);
        QVERIFY(!WorldTable().Registered());
        QVERIFY(!WorldTable().HoldsTicket());
        QCOMPARE(askServer(server_.Url()).status, 401); // a key it does not know
    }

    // morvane --server https://... --player NAME, the authority in its settings file: it
    // registers through the proxy; without it, it says the server does not answer.
    void theGameProgramThroughTheProxy_data() {
        QTest::addColumn<bool>("withAuthority");
        QTest::newRow("with the authority") << true;
        QTest::newRow("without") << false;
    }
    void theGameProgramThroughTheProxy() {
        QFETCH(bool, withAuthority);
        const DataHome data;
        const ConfigHome config;
        const QString name = withAuthority ? "Program Through" : "Program Refused";
        {
            QSettings conf(TSettings::FilePath(), QSettings::IniFormat);
            conf.setValue("online/certificate-authority",
                          withAuthority ? proxy_->Authority() : QString());
            conf.sync();
            QCOMPARE(conf.status(), QSettings::NoError);
        }
        QProcess game;
        game.setProcessChannelMode(QProcess::SeparateChannels);
        game.start(MORVANE_BINARY, {"--mute", "--server", proxy_->Https(), "--player", name});
        QVERIFY(game.waitForStarted(10000));
        QByteArray errors;
        const bool settled = WaitFor(
            [&] {
                errors += game.readAllStandardError();
                if (!withAuthority) return errors.contains("does not answer");
                return askServer(server_.Url()).name == name;
            },
            30s);
        game.kill();
        game.waitForFinished(5000);
        errors += game.readAllStandardError();
        QVERIFY2(settled, errors.constData());
        const OnServer onServer = askServer(server_.Url());
        QCOMPARE(onServer.status, withAuthority ? 200 : 401);
        QCOMPARE(errors.contains("does not answer"), !withAuthority);
    }

  private:
    WorldServer server_{{"--trusted-proxy", "127.0.0.2"}};
    std::unique_ptr<TlsProxy> proxy_;
    QTemporaryDir other_;
    int players_ = 0;
};

QTEST_MAIN(TestWorldBehindTls)
#include "tst_world_behind_tls.moc"
