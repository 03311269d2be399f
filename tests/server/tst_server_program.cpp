/*
 * Starts the real server binary as a child process and judges it by its exit code, its output and
 * its answers on loopback. Commands expected to end by themselves go through Run, which collects
 * everything into a Ran. Servers that must stay up are driven through QProcess directly: the test
 * waits for their first output before it relies on the port, then stops them.
 */
#include "LoopbackClient.h"
#include "ServerTestSupport.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

// morvane-server's command line, as an administrator meets it.
class ProgramTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void answersWithoutStarting_data();
    void answersWithoutStarting();
    void runsOnItsEmbeddedDefault();
    void portInUse();
};

namespace {
// The code stays -1 when the program did not start, did not end in time or crashed, so it cannot
// be mistaken for the 0, 1 or 2 expected below.
struct Ran {
    int code = -1;
    QString out, err;
};
Ran Run(const QStringList &arguments,
        const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment()) {
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(MORVANE_SERVER, arguments);
    Ran ran;
    // Also false when the program could not be started. The kill and the second wait keep a hung
    // child from outliving the test, and the caller then gets an untouched Ran.
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished(5000);
        return ran;
    }
    // QProcess gives a meaningful exit code after a normal exit alone, so a crash is mapped to -1.
    ran.code = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    ran.out = QString::fromUtf8(program.readAllStandardOutput());
    ran.err = QString::fromUtf8(program.readAllStandardError());
    return ran;
}
} // namespace

void ProgramTest::answersWithoutStarting_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::newRow("help") << QStringList{"--help"} << 0 << "--listen HOST:PORT"
                          << "";
    QTest::newRow("version") << QStringList{"--version"} << 0
                             << "morvane-server " MORVANE_VERSION "\n"
                             << "";
    QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << ""
                                    << "unknown option --bogus";
    QTest::newRow("no value") << QStringList{"--listen"} << 2 << ""
                              << "--listen needs a value";
    QTest::newRow("verifier-only without verifiers")
        << QStringList{"--verifier-only", "--verifiers", "0"} << 2 << ""
        << "--verifier-only needs --verifiers 1 or more";
    QTest::newRow("bad address") << QStringList{"--listen", "localhost"} << 2 << ""
                                 << "HOST:PORT";
    QTest::newRow("bad database") << QStringList{"--database", "mysql://x@y/z"} << 2 << ""
                                  << "sqlite:PATH or postgresql://";
    // The port was free a moment ago, so nothing should answer there. A command line that is
    // refused ends with 2, a start that fails ends with 1. Port 0 for --listen leaves the choice
    // of a free port to the system.
    QTest::newRow("unreachable database")
        << QStringList{"--listen", "127.0.0.1:0", "--database",
                       QString("postgresql://nobody@127.0.0.1:%1/none").arg(FreeLoopbackPort())}
        << 1 << ""
        << "cannot open the database";
}

void ProgramTest::answersWithoutStarting() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Ran ran = Run(arguments);
    QCOMPARE(ran.code, code);
    // A trailing newline in the expected text asks for the whole output, as for --version; without
    // one it is a fragment, as for --help.
    if (out.endsWith('\n'))
        QCOMPARE(ran.out, out);
    else
        QVERIFY2(ran.out.contains(out), qPrintable(ran.out));
    QVERIFY2(ran.err.contains(err), qPrintable(ran.err));
    if (code != 0) QCOMPARE(ran.err.count('\n'), 1); // one line, no more
}

// With no --database, SQLite under $XDG_DATA_HOME; stopped by SIGTERM, it ends cleanly.
void ProgramTest::runsOnItsEmbeddedDefault() {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps the default database inside the temporary folder, away from the data of whoever runs
    // the test.
    environment.insert("XDG_DATA_HOME", home.path());
    environment.remove("STATE_DIRECTORY");
    const int port = FreeLoopbackPort();
    QProcess server;
    server.setProcessEnvironment(environment);
    server.start(MORVANE_SERVER,
                 {"--listen", QString("127.0.0.1:%1").arg(port), "--verifiers", "1"});
    QVERIFY(server.waitForStarted(10000));
    // The printed address is the signal that requests can be sent; asking for /healthz earlier
    // could meet a closed port.
    QVERIFY(server.waitForReadyRead(20000));
    QVERIFY(server.readAllStandardOutput().contains(
        QString("listening on http://127.0.0.1:%1/").arg(port).toUtf8()));
    QCOMPARE(Request(port, "GET", "/healthz").status, 200);
    QVERIFY(QFile::exists(home.path() + "/morvane-server/morvane-server.sqlite"));
    ::kill(static_cast<pid_t>(server.processId()), SIGTERM);
    QVERIFY(server.waitForFinished(20000));
    // A process killed by an unhandled SIGTERM would be reported as CrashExit, so this shows that
    // the server caught the signal and ended by itself.
    QCOMPARE(server.exitStatus(), QProcess::NormalExit);
    QCOMPARE(server.exitCode(), 0);
}

// The two servers have separate database files, so the port is all they compete for.
void ProgramTest::portInUse() {
    QTemporaryDir folder;
    const int port = FreeLoopbackPort();
    QProcess first;
    first.start(MORVANE_SERVER, {"--listen", QString("127.0.0.1:%1").arg(port), "--database",
                                 "sqlite:" + folder.path() + "/one.sqlite", "--verifiers", "0"});
    QVERIFY(first.waitForStarted(10000));
    // The first server must hold the port before the second starts, or the second could win it.
    QVERIFY(first.waitForReadyRead(20000));
    const Ran second = Run({"--listen", QString("127.0.0.1:%1").arg(port), "--database",
                            "sqlite:" + folder.path() + "/two.sqlite", "--verifiers", "0"});
    QCOMPARE(second.code, 1);
    QVERIFY2(second.err.contains("cannot listen on 127.0.0.1:"), qPrintable(second.err));
    first.terminate();
    QVERIFY(first.waitForFinished(20000));
}

QTEST_GUILESS_MAIN(ProgramTest)
#include "tst_server_program.moc"
