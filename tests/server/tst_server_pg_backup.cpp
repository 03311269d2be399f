#include "ServerTestSupport.h"
#include "api/Boards.h"
#include "store/Store.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// A PostgreSQL database is backed up and restored with PostgreSQL's own tools, as
// morvane-server(8) tells: pg_dump, then pg_restore over a database that changed since, gives
// back exactly what was dumped. morvane-server backup itself points there.
class PgBackupTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void dumpAndRestore();

  private:
    PostgresInstance postgres_;
    QString bin_;
};

namespace {

struct Outcome {
    int status = -1;
    QString err;
};

Outcome Run(const QString &program, const QStringList &arguments) {
    QProcess process;
    process.start(program, arguments);
    Outcome outcome;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return outcome;
    }
    outcome.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    outcome.err = QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

} // namespace

void PgBackupTest::initTestCase() {
    QString error;
    QVERIFY2(postgres_.Start(error), qPrintable(error));
    for (const QString &version :
         QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
        if (QFile::exists("/usr/lib/postgresql/" + version + "/bin/pg_restore"))
            bin_ = "/usr/lib/postgresql/" + version + "/bin/";
    QVERIFY2(!bin_.isEmpty(), "no pg_dump and pg_restore (the postgresql package)");
}

void PgBackupTest::dumpAndRestore() {
    const QString url = postgres_.NewDatabaseUrl();
    QString error;
    Database database(*ParseDatabaseUrl(url, error));
    database.Open();
    TestClock clock;
    Store store(database, clock.clock());
    const TestPlayer ada, bob, cy;
    QCOMPARE(store.Register(ada.Key(), CheckName("Ada")), Store::Registration::Registered);
    QCOMPARE(store.Register(bob.Key(), CheckName("Bob")), Store::Registration::Registered);
    Store::Submission run;
    run.player = ada.Key();
    run.seconds = 42;
    run.objects = 13;
    run.replay = QByteArray("\x00\x01 a replay's bytes\xff", 20);
    run.replaySha256 = crypto::Sha256Hex(run.replay->toStdString());
    const std::string id = store.Submit(run).first.id;
    const auto job = store.Claim(60000);
    QVERIFY(job && store.Finish(*job, {run_state::board, "", false}, 0));

    QTemporaryDir folder;
    const QString dump = folder.filePath("morvane.dump");
    Outcome done = Run(bin_ + "pg_dump", {"--format=custom", "--file=" + dump, url});
    QVERIFY2(done.status == 0, qPrintable(done.err));

    // morvane-server's own backup is for SQLite, and says what to use instead.
    done = Run(MORVANE_SERVER, {"--database", url, "backup", folder.filePath("copy")});
    QCOMPARE(done.status, 1);
    QVERIFY2(done.err.contains("pg_dump"), qPrintable(done.err));

    // Life goes on: Bob leaves, Cy comes, Ada's run leaves the boards.
    QVERIFY(store.DeletePlayer(bob.Key()));
    QCOMPARE(store.Register(cy.Key(), CheckName("Cy")), Store::Registration::Registered);
    QVERIFY(store.DeletePlayer(ada.Key()));

    done = Run(bin_ + "pg_restore",
               {"--clean", "--if-exists", "--single-transaction", "--dbname=" + url, dump});
    QVERIFY2(done.status == 0, qPrintable(done.err));
    // The server's store, on a connection of its own, finds the dumped data.
    Database restored(*ParseDatabaseUrl(url, error));
    restored.Open();
    Store back(restored, clock.clock());
    QCOMPARE(back.Name(ada.Key()), std::optional<QString>("Ada"));
    QCOMPARE(back.Name(bob.Key()), std::optional<QString>("Bob"));
    QCOMPARE(back.Status(cy.Key()), Store::KeyStatus::Unknown);
    const BoardWindow all = WindowOf(BoardKind::All, clock.Now());
    const auto board = back.Board(all.fromMs, all.toMs, 0, 10);
    QCOMPARE(board.size(), std::size_t(1));
    QCOMPARE(board[0].runId, id);
    QCOMPARE(back.BoardReplay(id), run.replay);
}

QTEST_GUILESS_MAIN(PgBackupTest)
#include "tst_server_pg_backup.moc"
