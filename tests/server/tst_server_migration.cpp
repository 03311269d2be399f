/*
 * Opens copies of kept databases with the current server code and checks both the schema version
 * and the data that come out. The upgrade test walks through everything a player could lose:
 * names, board, replays, run history, the queue and used nonces. A second test damages the version
 * table first and expects opening to fail with the players still there. The rows run on SQLite and
 * on a PostgreSQL instance started once for all, each on a copy of its own. Transactions work
 * before Open, which is how old versions are read and damage is done.
 */
#include "ServerTestSupport.h"
#include "api/Boards.h"
#include "core/Names.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Databases made by earlier servers, kept in tests/server/data/ (written by
// write_schema_database when version N was current): schema-vN.sqlite, and schema-vN.pgsql,
// pg_dump's SQL of one on PostgreSQL. This server brings each up to its schema at start and
// finds all of their data. Opened on a copy (a file copied, a dump loaded into a new
// database); the kept files never change.
class MigrationTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void upgradesKeepTheData_data();
    void upgradesKeepTheData();
    void unknownSchemaIsRefused_data();
    void unknownSchemaIsRefused();

  private:
    // A copy of the kept database of `version` on the engine, as its URL; empty on failure.
    QString CopyOf(const QString &engine, int version);

    QTemporaryDir folder_;
    // Numbers the SQLite copies. QFile::copy refuses to overwrite, so each call needs a new name.
    int copies_ = 0;
    PostgresInstance postgres_;
};

namespace {

QByteArray Sha256Of(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

int SchemaVersion(Database &database) {
    int version = 0;
    database.Transaction([&](QSqlDatabase &db) {
        // MAX over an empty table gives one row holding NULL, which toInt turns into 0: no version
        // recorded.
        QSqlQuery query = Execute(db, "SELECT MAX(version) FROM schema_version");
        if (query.next()) version = query.value(0).toInt();
    });
    return version;
}

std::string KeyOf(Database &database, const QString &name) {
    std::string key;
    database.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT key FROM players WHERE name = ?", {name});
        // Stays empty when no player has that name; the caller has to check before using the key.
        if (query.next()) key = query.value(0).toString().toStdString();
    });
    return key;
}

int PlayerCount(Database &database) {
    // Starts at -1 so that a query without a row is not taken for an empty table.
    int count = -1;
    database.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT COUNT(*) FROM players");
        if (query.next()) count = query.value(0).toInt();
    });
    return count;
}

QString KeptFile(const QString &engine, int version) {
    return QDir(MORVANE_SCHEMA_DATA)
        .filePath(
            QString("schema-v%1.%2").arg(version).arg(engine == "sqlite" ? "sqlite" : "pgsql"));
}

} // namespace

void MigrationTest::initTestCase() {
    QVERIFY(folder_.isValid());
    QString error;
    QVERIFY2(postgres_.Start(error), qPrintable(error));
}

QString MigrationTest::CopyOf(const QString &engine, int version) {
    const QString kept = KeptFile(engine, version);
    if (engine == "sqlite") {
        const QString copy = folder_.filePath(QString("table-%1.sqlite").arg(++copies_));
        // QFile::copy carries the permissions over too. A kept file that is read-only would give a
        // copy the upgrade cannot write to, so they are set anew.
        if (!QFile::copy(kept, copy) ||
            !QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner))
            return {};
        return "sqlite:" + copy;
    }
    const QString url = postgres_.NewDatabaseUrl();
    QProcess psql;
    psql.setProcessChannelMode(QProcess::MergedChannels);
    // Without ON_ERROR_STOP psql goes on after a failed statement and still exits with 0, and a
    // half-loaded dump would pass for a good one. --no-psqlrc keeps the settings of whoever runs
    // the test out of it.
    psql.start("psql", {"--no-psqlrc", "--quiet", "-v", "ON_ERROR_STOP=1", "--file", kept, url});
    if (!psql.waitForFinished(30000) || psql.exitStatus() != QProcess::NormalExit ||
        psql.exitCode() != 0) {
        qWarning("psql: %s", psql.readAll().constData());
        psql.kill();
        return {};
    }
    return url;
}

void MigrationTest::upgradesKeepTheData_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<int>("version");
    for (const QString engine : {"sqlite", "postgresql"}) {
        int kept = 0;
        for (int version = 1; version <= currentSchemaVersion; ++version) {
            // A missing file adds no row here but leaves the count short, so the comparison after
            // the loop catches a schema version raised without its database.
            if (!QFile::exists(KeptFile(engine, version))) continue;
            QTest::addRow("%s version %d", qPrintable(engine), version) << engine << version;
            ++kept;
        }
        // Each version made by a released server has its database, on both engines.
        QCOMPARE(kept, currentSchemaVersion);
    }
}

void MigrationTest::upgradesKeepTheData() {
    QFETCH(QString, engine);
    QFETCH(int, version);
    const QString kept = KeptFile(engine, version);
    const QByteArray before = Sha256Of(kept);
    const QString copy = CopyOf(engine, version);
    QVERIFY2(!copy.isEmpty(), qPrintable(kept));
    {
        QString error;
        Database database(*ParseDatabaseUrl(copy, error));
        // Read before Open, to prove that the copy really is of the old version. Open then does
        // the upgrade, and the second reading shows it reached the current one.
        QCOMPARE(SchemaVersion(database), version);
        database.Open();
        QCOMPARE(SchemaVersion(database), currentSchemaVersion);

        // The clock the file was written at, a minute on.
        TestClock clock;
        clock.Advance(120000);
        Store store(database, clock.clock());
        // Players are looked up by name, as their keys were made when the file was written and are
        // not known here.
        const std::string zoe = KeyOf(database, "Zoë O'Neil"), bob = KeyOf(database, "Bob"),
                          gone = KeyOf(database, "Gone");
        QVERIFY(!zoe.empty() && !bob.empty() && !gone.empty());
        // Every name under the key this server folds it to, the deleted player's too.
        database.Transaction([&](QSqlDatabase &db) {
            // The LEFT JOIN keeps a player whose name row is lost: its name_key is then NULL and
            // the comparison fails. A plain join would just leave that player out.
            QSqlQuery query = Execute(db, "SELECT p.name, n.name_key FROM players p "
                                          "LEFT JOIN names n ON n.player = p.key ORDER BY p.name");
            int names = 0;
            while (query.next()) {
                QCOMPARE(query.value(1).toString(), NameKey(query.value(0).toString()));
                ++names;
            }
            QCOMPARE(names, 3);
        });
        QCOMPARE(store.Status(zoe), Store::KeyStatus::Live);
        QCOMPARE(store.Status(gone), Store::KeyStatus::Deleted);
        QCOMPARE(store.Name(bob), std::optional<QString>("Bob"));

        const BoardWindow all = WindowOf(BoardKind::All, clock.Now());
        const auto board = store.Board(all.fromMs, all.toMs, 0, 100);
        // Bob's two runs are still undecided, so Zoë's is the one entry.
        QCOMPARE(board.size(), std::size_t(1));
        QCOMPARE(board[0].name, QString("Zoë O'Neil"));
        QCOMPARE(board[0].seconds, 61);
        QCOMPARE(board[0].objects, 17);
        QCOMPARE(store.BoardReplay(board[0].runId),
                 std::optional(QByteArray("the replay of Zoë's run")));

        const auto history = store.History(bob, 100);
        QCOMPARE(history.size(), std::size_t(2));
        QStringList states;
        for (const auto &run : history)
            states << QString::fromStdString(run.state);
        // Sorted because the test is about which states survive, not about the order of the
        // history.
        states.sort();
        QCOMPARE(states, QStringList({run_state::awaitingReplay, run_state::queued}));
        // Bob has two runs, but the one awaiting its replay is not counted: there is nothing to
        // verify yet. Claim must then hand out the other, with its replay bytes intact.
        QCOMPARE(store.QueuedCount(), 1);
        const auto job = store.Claim(60000);
        QVERIFY(job);
        QCOMPARE(job->replay, QByteArray("bob's offline run"));

        // The deleted player's name is still held, and Bob's nonce still remembered.
        const TestPlayer newcomer;
        // Asked for in lower case while the file holds "Gone", so the refusal also shows that the
        // folded key is what is compared.
        QCOMPARE(store.Register(newcomer.Key(), CheckName("gone")), Store::Registration::NameTaken);
        // False means that the nonce was used before. Had the upgrade dropped the table's rows, it
        // would be accepted as new.
        QVERIFY(!store.UseNonce(bob, "nonce-of-bob-0123456789", clock.Now() + 301000));
    }
    QCOMPARE(Sha256Of(kept), before);
}

void MigrationTest::unknownSchemaIsRefused_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("damage");
    for (const QString engine : {"sqlite", "postgresql"}) {
        QTest::addRow("%s, a newer version", qPrintable(engine))
            << engine
            << QString("INSERT INTO schema_version (version) VALUES (%1)")
                   .arg(currentSchemaVersion + 1);
        // Tables of no version it knows: none made again over them.
        QTest::addRow("%s, its version lost", qPrintable(engine))
            << engine << QString("DELETE FROM schema_version");
    }
}

void MigrationTest::unknownSchemaIsRefused() {
    QFETCH(QString, engine);
    QFETCH(QString, damage);
    const QString copy = CopyOf(engine, 1);
    QVERIFY(!copy.isEmpty());
    QString error;
    Database database(*ParseDatabaseUrl(copy, error));
    // Done before Open, so that Open is the first to meet the damaged version table.
    database.Transaction([&](QSqlDatabase &db) { ExecuteDirect(db, damage); });
    QVERIFY_THROWS_EXCEPTION(DatabaseError, database.Open());
    // The refusal must leave the data as it was: the three players are still there after the
    // failed Open.
    QCOMPARE(PlayerCount(database), 3);
}

QTEST_GUILESS_MAIN(MigrationTest)
#include "tst_server_migration.moc"
