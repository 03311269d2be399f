#include "ServerTestSupport.h"
#include "api/Boards.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Databases made by earlier servers, kept in tests/server/data/schema-vN.sqlite (written by
// write_schema_database when version N was current): this server brings each up to its
// schema at start and finds all of their data. Opened on a copy; the kept file never changes.
class MigrationTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void upgradesKeepTheData_data();
    void upgradesKeepTheData();
    void newerSchemaIsRefused();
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
        QSqlQuery query = Execute(db, "SELECT MAX(version) FROM schema_version");
        if (query.next()) version = query.value(0).toInt();
    });
    return version;
}

std::string KeyOf(Database &database, const QString &name) {
    std::string key;
    database.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT key FROM players WHERE name = ?", {name});
        if (query.next()) key = query.value(0).toString().toStdString();
    });
    return key;
}

} // namespace

void MigrationTest::upgradesKeepTheData_data() {
    QTest::addColumn<int>("version");
    const QDir data(MORVANE_SCHEMA_DATA);
    int kept = 0;
    for (int version = 1; version <= currentSchemaVersion; ++version) {
        if (!data.exists(QString("schema-v%1.sqlite").arg(version))) continue;
        QTest::newRow(qPrintable(QString("version %1").arg(version))) << version;
        ++kept;
    }
    // Each version made by a released server has its file.
    QCOMPARE(kept, currentSchemaVersion);
}

void MigrationTest::upgradesKeepTheData() {
    QFETCH(int, version);
    const QString kept =
        QDir(MORVANE_SCHEMA_DATA).filePath(QString("schema-v%1.sqlite").arg(version));
    const QByteArray before = Sha256Of(kept);
    QTemporaryDir folder;
    const QString copy = folder.filePath("table.sqlite");
    QVERIFY(QFile::copy(kept, copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    {
        QString error;
        Database database(*ParseDatabaseUrl("sqlite:" + copy, error));
        QCOMPARE(SchemaVersion(database), version);
        database.Open();
        QCOMPARE(SchemaVersion(database), currentSchemaVersion);

        // The clock the file was written at, a minute on.
        TestClock clock;
        clock.Advance(120000);
        Store store(database, clock.clock());
        const std::string zoe = KeyOf(database, "Zoë O'Neil"), bob = KeyOf(database, "Bob"),
                          gone = KeyOf(database, "Gone");
        QVERIFY(!zoe.empty() && !bob.empty() && !gone.empty());
        QCOMPARE(store.Status(zoe), Store::KeyStatus::Live);
        QCOMPARE(store.Status(gone), Store::KeyStatus::Deleted);
        QCOMPARE(store.Name(bob), std::optional<QString>("Bob"));

        const BoardWindow all = WindowOf(BoardKind::All, clock.Now());
        const auto board = store.Board(all.fromMs, all.toMs, 0, 100);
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
        states.sort();
        QCOMPARE(states, QStringList({run_state::awaitingReplay, run_state::queued}));
        QCOMPARE(store.QueuedCount(), 1);
        const auto job = store.Claim(60000);
        QVERIFY(job);
        QCOMPARE(job->replay, QByteArray("bob's offline run"));

        // The deleted player's name is still held, and Bob's nonce still remembered.
        const TestPlayer newcomer;
        QCOMPARE(store.Register(newcomer.Key(), CheckName("gone")), Store::Registration::NameTaken);
        QVERIFY(!store.UseNonce(bob, "nonce-of-bob-0123456789", clock.Now() + 301000));
    }
    QCOMPARE(Sha256Of(kept), before);
}

void MigrationTest::newerSchemaIsRefused() {
    QTemporaryDir folder;
    const QString copy = folder.filePath("table.sqlite");
    QVERIFY(QFile::copy(QDir(MORVANE_SCHEMA_DATA).filePath("schema-v1.sqlite"), copy));
    QVERIFY(QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner));
    QString error;
    Database database(*ParseDatabaseUrl("sqlite:" + copy, error));
    database.Transaction([&](QSqlDatabase &db) {
        Execute(db, "INSERT INTO schema_version (version) VALUES (?)", {currentSchemaVersion + 1});
    });
    QVERIFY_THROWS_EXCEPTION(DatabaseError, database.Open());
}

QTEST_GUILESS_MAIN(MigrationTest)
#include "tst_server_migration.moc"
