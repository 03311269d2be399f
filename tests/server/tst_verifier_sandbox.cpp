// The verifier's sandbox and the client's watch over its workers: a worker that, once
// sandboxed, tries to start a process, open a socket or a file, run a program, map
// executable memory or take more memory than its bound is killed by the kernel; one that
// hangs is killed at its deadline, or by its CPU limit; one that crashes, ends, or answers
// nonsense is given up. Each time the job is tried once more on a fresh worker, then comes
// back "could not be verified", never verified, with no worker left behind; and the next
// job, on a fresh worker, verifies.
#include "RecordedGame.h"
#include "TestSupport.h"
#include "VerifierProcess.h"

#include <QTest>
#include <cerrno>
#include <sys/wait.h>

namespace {
// The sanitized build: no bound on the address space, and the runtime's own signal handlers
// (VerifierSandbox.cpp).
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
} // namespace

class VerifierSandboxTest : public StrictTest {
    Q_OBJECT

    QByteArray game_;

  private slots:
    void initTestCase() {
        QuietPlatformNotices();
        RecordedGameOptions o;
        o.seed = 14;
        o.path = {{20, 20}};
        o.endAtMs = 20'000;
        game_ = RecordGame(o);
    }

    void misbehavingWorkersAreStopped_data() {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("deadlineMs");
        QTest::addColumn<QString>("failure");
        const QString forbidden = "killed by signal 31 (a system call outside its sandbox)";
        for (const char *what : {"fork", "socket", "open-for-writing", "open-for-reading", "exec",
                                 "executable-memory"})
            QTest::newRow(what) << what << QStringList() << 5000 << forbidden;
#ifndef __SANITIZE_ADDRESS__
        QTest::newRow("allocate past the bound")
            << "allocate" << QStringList() << 5000 << "killed by signal";
#endif
        QTest::newRow("hang") << "hang" << QStringList() << 500 << "did not answer in time";
        // In the sanitized build the runtime's handlers take the signal first, and are
        // stopped by the sandbox in turn.
        QTest::newRow("hang past its CPU time")
            << "hang" << QStringList{"--cpu-seconds", "1"} << 20'000
            << (kSanitized ? "killed by signal" : "its CPU time ran out");
        QTest::newRow("crash") << "crash" << QStringList() << 5000
                               << (kSanitized ? "killed by signal" : "killed by signal 11");
        QTest::newRow("nonsense") << "nonsense" << QStringList() << 5000 << "answered nonsense";
        QTest::newRow("huge answer") << "huge-answer" << QStringList() << 5000 << "a frame of";
        QTest::newRow("exit mid-job") << "exit" << QStringList() << 5000 << "stopped answering";
    }
    void misbehavingWorkersAreStopped() {
        QFETCH(QString, probe);
        QFETCH(QStringList, arguments);
        QFETCH(int, deadlineMs);
        QFETCH(QString, failure);
        VerifierProcess::Options options;
        options.program = SANDBOX_PROBE;
        for (const QString &a : arguments)
            options.arguments.push_back(a.toStdString());
        options.deadlineBase = std::chrono::milliseconds(deadlineMs);
        options.deadlinePerSecond = {};
        VerifierProcess verifier(options);

        const Verdict v = verifier.Verify("probe:" + probe.toStdString(), 1);
        QCOMPARE(VerdictKindName(v.kind), "could not verify");
        QVERIFY2(v.reason.starts_with("could not be verified: "), v.reason.c_str());
        QCOMPARE(verifier.WorkersStarted(), 2); // tried once more
        QVERIFY2(QString::fromStdString(verifier.LastFailure()).contains(failure),
                 verifier.LastFailure().c_str());
        // Both workers are gone, reaped: no child of this process is left.
        QCOMPARE(waitpid(-1, nullptr, WNOHANG), -1);
        QCOMPARE(errno, ECHILD);

        const Verdict next = verifier.Verify(game_.toStdString(), 13);
        QCOMPARE(VerdictKindName(next.kind), "verified");
        QCOMPARE(next.seconds, 13);
        QCOMPARE(verifier.WorkersStarted(), 3);
    }

    // A worker whose CPU time would run out within the next job's deadline is replaced
    // before the job, not killed in its middle.
    void workersNearTheirCpuLimitAreReplaced() {
        VerifierProcess::Options options;
        options.program = SANDBOX_PROBE;
        // A deadline long beside the second of CPU a burn takes, so that a loaded machine
        // still finishes each burn within it.
        options.cpuSecondsPerWorker = 12;
        options.deadlineBase = std::chrono::milliseconds(10500);
        options.deadlinePerSecond = {};
        VerifierProcess verifier(options);
        QCOMPARE(verifier.Verify("probe:burn", 1).reason, std::string("burnt"));
        QCOMPARE(verifier.WorkersStarted(), 1);
        // 1 s used, 10.5 s more allowed: within 12 s.
        QCOMPARE(verifier.Verify("probe:burn", 1).reason, std::string("burnt"));
        QCOMPARE(verifier.WorkersStarted(), 1);
        // 2 s used: the next job could reach 12.5 s.
        QCOMPARE(VerdictKindName(verifier.Verify(game_.toStdString(), 13).kind), "verified");
        QCOMPARE(verifier.WorkersStarted(), 2);
    }

    // A program that is not there, or not a worker, gives "could not be verified" at once.
    void noWorkerNoVerdict_data() {
        QTest::addColumn<QString>("program");
        QTest::newRow("missing") << "/nonexistent/morvane-verifier";
        QTest::newRow("not a worker") << "/bin/true";
    }
    void noWorkerNoVerdict() {
        QFETCH(QString, program);
        VerifierProcess::Options options;
        options.program = program.toStdString();
        options.startDeadline = std::chrono::seconds(5);
        VerifierProcess verifier(options);
        const Verdict v = verifier.Verify(game_.toStdString(), 13);
        QCOMPARE(VerdictKindName(v.kind), "could not verify");
        QVERIFY2(v.reason.starts_with("could not be verified: "), v.reason.c_str());
    }
};

QTEST_MAIN(VerifierSandboxTest)
#include "tst_verifier_sandbox.moc"
