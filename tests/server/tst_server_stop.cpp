#include "LoopbackClient.h"
#include "ServerTestSupport.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

// SIGTERM, as systemd stops the service: no new connection is taken, a request already begun
// is still answered, one that never completes holds the stop for 5 seconds at most, and a run
// being verified goes back to the queue untried, for the next start to take at once.
class StopTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void requestsBegunAreAnswered();
    void runsBeingVerifiedStayQueued();

  private:
    bool Start(const QStringList &extra);
    struct Run {
        QString state;
        bool leased = false;
        int attempts = -1;
    };
    Run RunState(const std::string &id);

    QTemporaryDir folder_;
    QString url_;
    int port_ = 0;
    QProcess server_;
};

void StopTest::init() {
    url_ =
        "sqlite:" + folder_.filePath(QString("table-%1.sqlite").arg(QTest::currentTestFunction()));
}

void StopTest::cleanup() {
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

bool StopTest::Start(const QStringList &extra) {
    port_ = FreeLoopbackPort();
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(MORVANE_SERVER,
                  QStringList{"--listen", QString("127.0.0.1:%1").arg(port_), "--database", url_} +
                      extra);
    if (!server_.waitForStarted(10000)) return false;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && server_.state() == QProcess::Running) {
        if (Request(port_, "GET", "/healthz").status == 200) return true;
        QThread::msleep(50);
    }
    return false;
}

StopTest::Run StopTest::RunState(const std::string &id) {
    Run run;
    QString error;
    Database database(*ParseDatabaseUrl(url_, error));
    database.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT state, lease_token, attempts FROM runs WHERE id = ?",
                                  {QString::fromStdString(id)});
        if (!query.next()) return;
        run.state = query.value(0).toString();
        run.leased = !query.value(1).isNull();
        run.attempts = query.value(2).toInt();
    });
    return run;
}

void StopTest::requestsBegunAreAnswered() {
    QVERIFY(Start({"--verifiers", "0"}));
    // One request half sent, one whose body never comes, one idle connection.
    Client begun(port_), stalled(port_), idle(port_);
    QVERIFY(begun.Connected() && stalled.Connected() && idle.Connected());
    QVERIFY(begun.Send("POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n12345"));
    QVERIFY(stalled.Send("POST /v1/players HTTP/1.1\r\nHost: x\r\nContent-Length: 10\r\n\r\n"));
    // Both headers are in once the server has answered a request sent after them.
    QCOMPARE(Request(port_, "GET", "/healthz").status, 200);
    QThread::msleep(200);

    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(server_.processId()), SIGTERM);
    QDeadlineTimer refused(3000);
    bool closed = false;
    while (!refused.hasExpired() && !closed) {
        closed = !Client(port_).Connected();
        if (!closed) QThread::msleep(20);
    }
    QVERIFY2(closed, "the server still takes connections after SIGTERM");
    QVERIFY(begun.Send("67890"));
    const std::string answer = begun.Response(5000);
    QVERIFY2(answer.rfind("HTTP/1.1 401 ", 0) == 0, answer.c_str());
    QVERIFY2(answer.find("Connection: close") != std::string::npos, answer.c_str());
    QVERIFY(idle.ClosedWithin(7000));

    QVERIFY(server_.waitForFinished(8000));
    const qint64 took = clock.elapsed();
    QCOMPARE(server_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server_.exitCode(), 0);
    // The stalled request held the stop for its 5 seconds, and no longer.
    QVERIFY2(took >= 4500 && took < 7500, qPrintable(QString::number(took)));
    const QString said = QString::fromUtf8(server_.readAllStandardError());
    QVERIFY2(said.contains("some requests were cut short"), qPrintable(said));
    QVERIFY2(said.contains("morvane-server: POST /v1/players 401"), qPrintable(said));
}

void StopTest::runsBeingVerifiedStayQueued() {
    // A worker that never answers: the run stays with its verifier until the server stops.
    const QString silent = folder_.filePath("silent-verifier");
    {
        QFile script(silent);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // Reads what it is sent and never answers; gone when the server is.
        script.write("#!/bin/sh\nexec cat >/dev/null\n");
    }
    QVERIFY(QFile::setPermissions(silent, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QVERIFY(Start({"--verifiers", "1", "--verifier-program", silent}));
    TestPlayer player;
    const std::string name = R"({"name": "Patient"})";
    QCOMPARE(Request(port_, "POST", "/v1/players",
                     player.Authorization("POST", "/v1/players", name, WallClockMs() / 1000), name)
                 .status,
             201);
    const std::string replay = "not a replay at all";
    const std::string target = "/v1/runs?seconds=1&objects=5&sha256=" + crypto::Sha256Hex(replay);
    const Reply sent =
        Request(port_, "POST", target,
                player.Authorization("POST", target, replay, WallClockMs() / 1000), replay);
    QCOMPARE(sent.status, 200);
    const std::string id = QJsonDocument::fromJson(QByteArray::fromStdString(sent.body))
                               .object()
                               .value("run")
                               .toString()
                               .toStdString();
    QDeadlineTimer taken(10000);
    while (!RunState(id).leased && !taken.hasExpired())
        QThread::msleep(50);
    QVERIFY2(RunState(id).leased, "no verifier took the run");

    ::kill(static_cast<pid_t>(server_.processId()), SIGTERM);
    QVERIFY(server_.waitForFinished(8000));
    QCOMPARE(server_.exitCode(), 0);
    const QString said = QString::fromUtf8(server_.readAllStandardError());
    QVERIFY2(said.contains("1 run(s) being verified left queued"), qPrintable(said));
    const Run left = RunState(id);
    QCOMPARE(left.state, QString("queued"));
    QVERIFY(!left.leased);
    QCOMPARE(left.attempts, 0);

    // The next start takes it at once, not when a lease of 15 minutes runs out.
    QVERIFY(Start({"--verifiers", "1", "--verifier-program", MORVANE_VERIFIER}));
    QDeadlineTimer decided(30000);
    while (RunState(id).state == "queued" && !decided.hasExpired())
        QThread::msleep(100);
    QCOMPARE(RunState(id).state, QString("refused"));
    QCOMPARE(RunState(id).attempts, 1);
}

QTEST_GUILESS_MAIN(StopTest)
#include "tst_server_stop.moc"
