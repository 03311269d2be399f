/*
 * Runs the server binary as a process of its own and judges it from outside: by HTTP replies on
 * loopback, by what it prints and by its exit code. A test that needs a live server takes a new
 * database URL and a port, passes both to Start, and sends requests once that returns true; the
 * refusal test starts the process directly and waits for it to end. All tests share one QProcess,
 * so cleanup has to end it before the next test or data row can start another.
 */
#include "LoopbackClient.h"
#include "RunLoad.h"
#include "ServerTestSupport.h"
#include "core/Names.h"
#include "store/Store.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>

// A verifier-only process has no listener of its own; --metrics-listen gives it one for
// GET /metrics and /healthz alone, so that its verifications can be scraped. The real server
// on a queue of real and unreadable runs.
class VerifierMetricsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void decidedRunsAreScraped();
    void otherPathsAreNotServed_data();
    void otherPathsAreNotServed();
    void badListenerIsRefusedAtStart_data();
    void badListenerIsRefusedAtStart();
    void configKeyIsRead();

  private:
    // The port is only probed, not passed on: it must be the one the arguments or the config file
    // name.
    bool Start(const QStringList &arguments, int port);
    // The value of one line of /metrics ("name{labels}"), or -1 when it has no such line.
    double Scraped(const std::string &metrics, const QString &line) const;
    QString NewUrl();

    // Declared before server_, so destroyed after it: the process is gone before its database
    // folder is removed.
    QTemporaryDir folder_;
    int databases_ = 0;
    std::vector<BenchGame> games_;
    QProcess server_;
};

// The totals checked later rest on exactly two games: 2 on the board and 1 refused make 3 decided.
void VerifierMetricsTest::initTestCase() {
    QVERIFY(folder_.isValid());
    games_ = RecordBenchGames(2, 4);
    QCOMPARE(games_.size(), std::size_t(2));
}

// QtTest calls this after each test and each data row, also when a check failed halfway. A
// QProcess still running would not start again, so one left over would spoil the next row.
void VerifierMetricsTest::cleanup() {
    if (server_.state() != QProcess::NotRunning) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

// The counter goes up before use, so the first file is table-1.sqlite and no test finds runs
// queued by another.
QString VerifierMetricsTest::NewUrl() {
    return "sqlite:" + folder_.filePath(QString("table-%1.sqlite").arg(++databases_));
}

// False when the process does not start within 10 seconds or gives no 200 before the 20 second
// deadline. The channels stay separate because tests look for different texts on standard output
// and standard error.
bool VerifierMetricsTest::Start(const QStringList &arguments, int port) {
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(MORVANE_SERVER, arguments);
    if (!server_.waitForStarted(10000)) return false;
    QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && server_.state() == QProcess::Running) {
        // These probes are real requests to the listener and show up in its own request counter.
        if (Request(port, "GET", "/healthz").status == 200) return true;
        QThread::msleep(50);
    }
    return false;
}

// The line is escaped because labels hold characters such as { and +, and a space must follow it:
// "morvane_queue_runs" matches "morvane_queue_runs 0" and gives 0, but not a line that goes on
// with labels. As a missing line gives -1, comparing with 0 also proves that the line is there.
double VerifierMetricsTest::Scraped(const std::string &metrics, const QString &line) const {
    const QRegularExpression pattern("^" + QRegularExpression::escape(line) + " (\\S+)$",
                                     QRegularExpression::MultilineOption);
    const auto match = pattern.match(QString::fromStdString(metrics));
    return match.hasMatch() ? match.captured(1).toDouble() : -1;
}

void VerifierMetricsTest::decidedRunsAreScraped() {
    const QString url = NewUrl();
    {
        // The queue as servers that took the runs leave it: two real games, one unreadable.
        QString error;
        // Lives only inside this block, so the test's own Database is gone before the server
        // starts on the same file.
        Database database(*ParseDatabaseUrl(url, error));
        database.Open();
        Store store(database, WallClock());
        const TestPlayer ada, bob;
        QCOMPARE(store.Register(ada.Key(), CheckName("Ada")), Store::Registration::Registered);
        QCOMPARE(store.Register(bob.Key(), CheckName("Bob")), Store::Registration::Registered);
        // Each game gets a ticket of its own, and the order matters: issued, started, made ready
        // for this game in a transaction, and only then named in the submission.
        for (const BenchGame &game : games_) {
            const Store::Ticket ticket = store.IssueTicket(ada.Key());
            QCOMPARE(store.StartTicket(ticket.id, ada.Key()), Store::Start::Started);
            database.Transaction(
                [&](QSqlDatabase &db) { ReadyTicketForGame(db, ticket.id, game, WallClockMs()); });
            Store::Submission run;
            run.player = ada.Key();
            run.ticket = ticket.id;
            run.seconds = game.seconds;
            run.objects = game.objects;
            run.replay = game.replay;
            run.replaySha256 = crypto::Sha256Hex(game.replay.toStdString());
            store.Submit(run);
        }
        // Names no ticket, and its digest is that of its own bytes, so what is left to refuse is
        // the content itself.
        Store::Submission junk;
        junk.player = bob.Key();
        junk.seconds = 3;
        junk.objects = 5;
        junk.replay = QByteArray("not a replay at all");
        junk.replaySha256 = crypto::Sha256Hex(junk.replay->toStdString());
        store.Submit(junk);
        QCOMPARE(store.QueuedCount(), 3);
    }

    const int port = FreeLoopbackPort();
    QVERIFY(Start({"--verifier-only", "--verifiers", "1", "--verifier-program", MORVANE_VERIFIER,
                   "--database", url, "--metrics-listen", QString("127.0.0.1:%1").arg(port)},
                  port));
    std::string metrics;
    QDeadlineTimer decided(60000);
    while (!decided.hasExpired()) {
        metrics = Request(port, "GET", "/metrics").body;
        // Stops at 3 or more, while the check after the loop wants exactly 3, so a run counted
        // twice would fail there. Until the line appears, -1 keeps the loop going.
        if (Scraped(metrics, "morvane_verification_seconds_count") >= 3) break;
        QThread::msleep(100);
    }
    // All figures come from one scrape, so they have to agree: 2 + 1 decided, 3 timed, none
    // queued.
    QCOMPARE(Scraped(metrics, "morvane_verification_seconds_count"), 3.0);
    QCOMPARE(Scraped(metrics, R"(morvane_runs_decided_total{state="board",reason=""})"), 2.0);
    QCOMPARE(Scraped(metrics, R"(morvane_runs_decided_total{state="refused",reason="unreadable"})"),
             1.0);
    // Histogram buckets are cumulative, so the +Inf one must equal the count.
    QCOMPARE(Scraped(metrics, R"(morvane_verification_seconds_bucket{le="+Inf"})"), 3.0);
    QVERIFY(Scraped(metrics, "morvane_verification_seconds_sum") > 0);
    QCOMPARE(Scraped(metrics, "morvane_queue_runs"), 0.0);
    // Its requests are counted as the main listener counts its own (Start's probes).
    QVERIFY(Scraped(metrics, R"(morvane_http_requests_total{route="/healthz",status="200"})") >= 1);

    ::kill(static_cast<pid_t>(server_.processId()), SIGTERM);
    QVERIFY(server_.waitForFinished(10000));
    QCOMPARE(server_.exitCode(), 0);
    // Read only after the process has ended, so that the summary it prints while stopping is
    // included.
    const QString said = QString::fromUtf8(server_.readAllStandardError());
    QVERIFY2(said.contains("3 run(s) decided here"), qPrintable(said));
    QVERIFY2(said.contains("morvane-server: GET /metrics 200"), qPrintable(said));
}

void VerifierMetricsTest::otherPathsAreNotServed_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    QTest::newRow("metrics") << "GET"
                             << "/metrics" << 200;
    QTest::newRow("metrics, with a query") << "GET"
                                           << "/metrics?x=1" << 200;
    QTest::newRow("health") << "GET"
                            << "/healthz" << 200;
    // A known path with the wrong method is 405; an unknown path is 404 whatever the method.
    QTest::newRow("metrics posted") << "POST"
                                    << "/metrics" << 405;
    QTest::newRow("health posted") << "POST"
                                   << "/healthz" << 405;
    QTest::newRow("the page") << "GET"
                              << "/" << 404;
    QTest::newRow("a board") << "GET"
                             << "/v1/boards/all" << 404;
    QTest::newRow("a run's end") << "POST"
                                 << "/v1/runs" << 404;
    QTest::newRow("a player") << "POST"
                              << "/v1/players" << 404;
    // Paths match whole, not by prefix.
    QTest::newRow("no such path") << "GET"
                                  << "/metrics/x" << 404;
}

void VerifierMetricsTest::otherPathsAreNotServed() {
    QFETCH(QString, method);
    QFETCH(QString, target);
    QFETCH(int, status);
    const int port = FreeLoopbackPort();
    QVERIFY(Start({"--verifier-only", "--verifiers", "1", "--verifier-program", MORVANE_VERIFIER,
                   "--database", NewUrl(), "--metrics-listen", QString("127.0.0.1:%1").arg(port)},
                  port));
    const Reply reply = Request(port, method.toStdString(), target.toStdString(), "", "{}");
    QCOMPARE(reply.status, status);
    // Bodies are held to the API's small bound: no replay is ever taken here.
    const Reply large = Request(port, "POST", "/v1/runs", "", std::string(Api::bodyLimit + 1, 'x'));
    // One byte over the limit is enough. The answer is 413 although the path is one that gives 404
    // with a small body, so size is settled before the route.
    QCOMPARE(large.status, 413);
}

// Exit code 1 is for a well-formed option whose address cannot be listened on, 2 for a command
// line that is wrong in itself.
void VerifierMetricsTest::badListenerIsRefusedAtStart_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    const QStringList only = {"--verifier-only", "--verifiers", "1"};
    // "IN-USE" stands for a port the test holds.
    QTest::newRow("port in use") << only + QStringList{"--metrics-listen", "127.0.0.1:IN-USE"} << 1
                                 << "cannot listen on 127.0.0.1:";
    QTest::newRow("an address not on this machine")
        << only + QStringList{"--metrics-listen", "192.0.2.1:8471"} << 1
        << "cannot listen on 192.0.2.1:8471 for /metrics";
    QTest::newRow("a host that is no address")
        << only + QStringList{"--metrics-listen", "localhost.invalid:8471"} << 1
        << "cannot listen on localhost.invalid:8471 for /metrics";
    QTest::newRow("no port") << only + QStringList{"--metrics-listen", "127.0.0.1:"} << 2
                             << "--metrics-listen is [HOST:]PORT, not 127.0.0.1:";
    // A bare number is read as a port, and 70000 is above the highest, 65535.
    QTest::newRow("port out of range") << only + QStringList{"--metrics-listen", "70000"} << 2
                                       << "--metrics-listen is [HOST:]PORT, not 70000";
    // Works because the test puts a row's arguments last: nothing follows that could be taken as
    // the value.
    QTest::newRow("no value") << only + QStringList{"--metrics-listen"} << 2
                              << "--metrics-listen needs a value";
    QTest::newRow("a server, not a verifier")
        << QStringList{"--listen", "127.0.0.1:0", "--metrics-listen", "8471"} << 2
        << "--metrics-listen is for --verifier-only";
}

void VerifierMetricsTest::badListenerIsRefusedAtStart() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // Holds a port picked by the system until the test returns, so the server cannot bind it. The
    // number is unknown when the table is built, which is why that row's expected text ends at the
    // colon.
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress::LocalHost));
    arguments.replaceInStrings("IN-USE", QString::number(holder.serverPort()));
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start(MORVANE_SERVER,
                  QStringList{"--database", NewUrl(), "--verifier-program", MORVANE_VERIFIER} +
                      arguments);
    QVERIFY(server_.waitForFinished(15000));
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(server_.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server_.exitCode(), exitCode);
    const QString error = QString::fromUtf8(server_.readAllStandardError());
    QVERIFY2(error.contains(said), qPrintable(error));
    // Exactly one line: the reason, with no usage text or second error after it.
    QCOMPARE(error.count('\n'), 1);
    // Nothing said it was verifying.
    QCOMPARE(server_.readAllStandardOutput(), QByteArray());
}

void VerifierMetricsTest::configKeyIsRead() {
    const int port = FreeLoopbackPort();
    const QString config = folder_.filePath("verifier.conf");
    {
        // Closed at the end of this block, which flushes the text to disk before the server reads
        // it.
        QFile file(config);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A port alone: loopback.
        file.write(QString("verifier-only = yes\nverifiers = 1\nmetrics-listen = %1\n"
                           "database = %2\nverifier-program = %3\n")
                       .arg(port)
                       .arg(NewUrl(), MORVANE_VERIFIER)
                       .toUtf8());
    }
    QVERIFY(Start({"--config", config}, port));
    const Reply metrics = Request(port, "GET", "/metrics");
    QCOMPARE(metrics.status, 200);
    // 0 and not -1: the line is there before any run has been decided.
    QVERIFY(Scraped(metrics.body, "morvane_verification_seconds_count") == 0);
    QCOMPARE(Request(port, "GET", "/v1/boards/all").status, 404);
    // The wait reports only new output; what had already arrived during Start is caught by
    // bytesAvailable.
    QVERIFY(server_.waitForReadyRead(5000) || server_.bytesAvailable() > 0);
    const QString said = QString::fromUtf8(server_.readAllStandardOutput());
    QVERIFY2(said.contains(QString("verifying only, 1 verifier(s)")), qPrintable(said));
    QVERIFY2(said.contains(QString("/metrics on http://127.0.0.1:%1/metrics").arg(port)),
             qPrintable(said));
}

QTEST_MAIN(VerifierMetricsTest)
#include "tst_server_verifier_metrics.moc"
