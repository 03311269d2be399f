/*
 * Installs the package into a temporary root, starts the server binary found there and talks to it
 * over loopback HTTP as a client would. One test carries a single run from registration through
 * upload and judgement to the counters. Each step needs the one before it: the server must answer
 * before a player registers, the player must exist before the run is sent, and the run must be
 * decided before the metrics are read. The process outlives the test function and is stopped in
 * the cleanup.
 */
#include "LoopbackClient.h"
#include "ServerTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The server as its package lays it out (cmake --install of the component "server", as CPack
// does, into a folder of the test's): /usr/sbin/morvane-server finds its worker in
// /usr/lib/morvane-server/ by itself, reads the /etc/morvane-server.conf it ships, and a run
// sent to it is judged by that worker and counted on /metrics.
class InstalledTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void findsItsWorker();

  private:
    // Declared before the process, so destroyed after it: the server is gone before its folder is
    // removed.
    QTemporaryDir root_;
    QProcess server_;
};

void InstalledTest::initTestCase() {
    QVERIFY(root_.isValid());
    QProcess install;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // DESTDIR goes in front of each installed path, absolute ones too, so /etc/morvane-server.conf
    // lands under the temporary root and the machine's own /etc is left alone.
    environment.insert("DESTDIR", root_.path());
    install.setProcessEnvironment(environment);
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(CMAKE_COMMAND,
                  {"--install", MORVANE_BUILD_DIR, "--component", "server", "--prefix", "/usr"});
    // False on a timeout and also when cmake could not be started, so the exit code below is read
    // from a process that did finish.
    QVERIFY(install.waitForFinished(60000));
    QVERIFY2(install.exitCode() == 0, install.readAll().constData());
    for (const char *path :
         {"/usr/sbin/morvane-server", "/usr/lib/morvane-server/morvane-verifier",
          "/etc/morvane-server.conf", MORVANE_UNIT_DIR "/morvane-server.service",
          "/usr/share/man/man8/morvane-server.8.gz",
          "/usr/share/doc/morvane-server/examples/nginx-site.conf",
          "/usr/share/doc/morvane-server/API.md", "/usr/share/doc/morvane-server/OPERATIONS.md"})
        QVERIFY2(QFileInfo::exists(root_.path() + path), path);
    // Nothing of the game's.
    QVERIFY(!QFileInfo::exists(root_.path() + "/usr/games"));
    QVERIFY(!QFileInfo::exists(root_.path() + "/usr/bin/morvane"));
}

void InstalledTest::cleanupTestCase() {
    if (server_.state() == QProcess::NotRunning) return;
    server_.terminate();
    // A polite stop gets ten seconds before the kill. The last wait collects the killed process,
    // and returns at once if it has ended already.
    if (!server_.waitForFinished(10000)) server_.kill();
    server_.waitForFinished(5000);
}

void InstalledTest::findsItsWorker() {
    const int port = FreeLoopbackPort();
    const QString url = "sqlite:" + root_.filePath("table.sqlite");
    server_.setProcessChannelMode(QProcess::ForwardedChannels);
    server_.start(root_.path() + "/usr/sbin/morvane-server",
                  {"--config", root_.path() + "/etc/morvane-server.conf", "--listen",
                   QString("127.0.0.1:%1").arg(port), "--database", url, "--verifiers", "1"});
    // This says no more than that the process was launched. It may not listen yet, hence the
    // polling of /healthz below.
    QVERIFY(server_.waitForStarted(10000));
    QDeadlineTimer up(20000);
    while (Request(port, "GET", "/healthz").status != 200) {
        QVERIFY2(!up.hasExpired() && server_.state() == QProcess::Running,
                 "the installed server did not answer");
        QThread::msleep(50);
    }
    TestPlayer player;
    const std::string name = R"({"name": "Installed"})";
    // Target and body are the same values in the signature and in the request. A change to one of
    // them alone would make the two disagree.
    QCOMPARE(Request(port, "POST", "/v1/players",
                     player.Authorization("POST", "/v1/players", name, WallClockMs() / 1000), name)
                 .status,
             201);
    // Not a replay: only a worker that runs can say it cannot be read.
    const std::string replay = "MRVN but not a replay";
    // The hash is taken from the very bytes sent as the body, so the upload itself is consistent
    // and gets its 200. What is wrong with the content comes out later, in the run's state.
    const std::string target = "/v1/runs?seconds=1&objects=5&sha256=" + crypto::Sha256Hex(replay);
    QCOMPARE(Request(port, "POST", target,
                     player.Authorization("POST", target, replay, WallClockMs() / 1000), replay)
                 .status,
             200);
    QJsonObject run;
    QDeadlineTimer decided(30000);
    while (!decided.hasExpired()) {
        const Reply history =
            Request(port, "GET", "/v1/players/me/runs",
                    player.Authorization("GET", "/v1/players/me/runs", {}, WallClockMs() / 1000));
        // With an empty list or an unreadable body each step yields an empty value. The state is
        // then "", not "queued", so the loop ends and the comparison with "refused" fails.
        run = QJsonDocument::fromJson(QByteArray::fromStdString(history.body))
                  .object()
                  .value("runs")
                  .toArray()
                  .first()
                  .toObject();
        // Leaves at the first state other than "queued". If 30 seconds pass first, the run still
        // says "queued" and the comparison below fails with that word.
        if (run.value("state").toString() != "queued") break;
        QThread::msleep(100);
    }
    QCOMPARE(run.value("state").toString(), QString("refused"));
    QVERIFY2(run.value("reason").toString().startsWith("the replay cannot be read"),
             qPrintable(run.value("reason").toString()));
    // One refused unread by the HTTP layer, counted too.
    {
        // Just the head is sent, announcing 99999999 bytes that do not follow. The 413 must
        // therefore come from the Content-Length alone, not from a body read to its end.
        Client big(port);
        QVERIFY(big.Send("POST /v1/runs HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\n"));
        QVERIFY(big.Response(5000).rfind("HTTP/1.1 413 ", 0) == 0);
    }
    // The verifier's decision reached the counters, with its time.
    const QString metrics = QString::fromStdString(Request(port, "GET", "/metrics").body);
    // Whole lines are compared, so a count of 1 is not mistaken for 10. The polling above went to
    // /v1/players/me/runs and does not add to the /v1/runs samples, which stay at one 200 and one
    // 413.
    for (const char *sample :
         {"morvane_runs_decided_total{state=\"refused\",reason=\"unreadable\"} 1",
          "morvane_verification_seconds_count 1", "morvane_queue_runs 0",
          "morvane_http_requests_total{route=\"/v1/runs\",status=\"200\"} 1",
          "morvane_http_requests_total{route=\"/v1/runs\",status=\"413\"} 1"})
        QVERIFY2(metrics.split('\n').contains(sample), sample);
}

QTEST_GUILESS_MAIN(InstalledTest)
#include "tst_server_installed.moc"
