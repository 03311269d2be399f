#include "ServerTestSupport.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QTest>

// The database's URL, its schema and its migration, a damaged SQLite file, and a PostgreSQL
// server that goes away and comes back.
class DatabaseTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void urls_data();
    void urls();
    void defaultLocation();
    void migratedOnceAndVersioned();
    void newerSchemaRefused();
    void damagedFileKeptAside_data();
    void damagedFileKeptAside();
    void reconnectsAfterPostgresqlRestart();

  private:
    TestBackend backend_;
};

void DatabaseTest::initTestCase() {
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
}

void DatabaseTest::urls_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("what");
    QTest::newRow("sqlite") << "sqlite:/var/lib/m/db.sqlite" << true
                            << "sqlite /var/lib/m/db.sqlite";
    QTest::newRow("sqlite, relative") << "sqlite:db.sqlite" << true << "sqlite db.sqlite";
    QTest::newRow("sqlite without a path") << "sqlite:" << false << "";
    QTest::newRow("postgresql") << "postgresql://morvane@db.example:6543/table" << true
                                << "pg morvane db.example 6543 table";
    QTest::newRow("postgresql, default port")
        << "postgresql://u@127.0.0.1/t" << true << "pg u 127.0.0.1 5432 t";
    QTest::newRow("postgresql without a database") << "postgresql://u@host/" << false << "";
    QTest::newRow("postgresql without a host") << "postgresql:///t" << false << "";
    QTest::newRow("another scheme") << "mysql://u@h/t" << false << "";
    QTest::newRow("nothing") << "" << false << "";
}

void DatabaseTest::urls() {
    QFETCH(QString, url);
    QFETCH(bool, ok);
    QFETCH(QString, what);
    QString error;
    const auto parsed = ParseDatabaseUrl(url, error);
    QCOMPARE(parsed.has_value(), ok);
    if (!ok) {
        QVERIFY(!error.isEmpty());
        return;
    }
    const QString seen = parsed->kind == DatabaseUrl::Sqlite ? "sqlite " + parsed->path
                                                             : QString("pg %1 %2 %3 %4")
                                                                   .arg(parsed->user, parsed->host)
                                                                   .arg(parsed->port)
                                                                   .arg(parsed->name);
    QCOMPARE(seen, what);
}

void DatabaseTest::defaultLocation() {
    const QByteArray state = qgetenv("STATE_DIRECTORY"), data = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", "/data/home");
    qunsetenv("STATE_DIRECTORY");
    QCOMPARE(DefaultDatabaseUrl(),
             QString("sqlite:/data/home/morvane-server/morvane-server.sqlite"));
    qputenv("STATE_DIRECTORY", "/var/lib/morvane-server:/var/lib/other");
    QCOMPARE(DefaultDatabaseUrl(), QString("sqlite:/var/lib/morvane-server/morvane-server.sqlite"));
    qputenv("STATE_DIRECTORY", state);
    if (state.isNull()) qunsetenv("STATE_DIRECTORY");
    qputenv("XDG_DATA_HOME", data);
    if (data.isNull()) qunsetenv("XDG_DATA_HOME");
}

namespace {
QList<int> Versions(Database &database) {
    QList<int> versions;
    database.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT version FROM schema_version ORDER BY version");
        while (query.next())
            versions << query.value(0).toInt();
    });
    return versions;
}
} // namespace

void DatabaseTest::migratedOnceAndVersioned() {
    const QString url = backend_.FreshUrl();
    QString error;
    {
        Database database(*ParseDatabaseUrl(url, error));
        database.Open();
        QCOMPARE(Versions(database), QList<int>({currentSchemaVersion}));
        TestPlayer player;
        QCOMPARE(Store(database, WallClock()).Register(player.Key(), CheckName("Kept")),
                 Store::Registration::Registered);
    }
    // Opened again: nothing migrated twice, nothing lost.
    Database again(*ParseDatabaseUrl(url, error));
    again.Open();
    QCOMPARE(Versions(again), QList<int>({currentSchemaVersion}));
    again.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT name FROM players");
        QVERIFY(query.next());
        QCOMPARE(query.value(0).toString(), QString("Kept"));
    });
    if (!backend_.IsPostgresql()) {
        again.Transaction([&](QSqlDatabase &db) {
            QSqlQuery query = Execute(db, "PRAGMA journal_mode");
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QString("wal"));
        });
    }
}

void DatabaseTest::newerSchemaRefused() {
    const QString url = backend_.FreshUrl();
    QString error;
    Database database(*ParseDatabaseUrl(url, error));
    database.Open();
    database.Transaction([&](QSqlDatabase &db) {
        Execute(db, "INSERT INTO schema_version (version) VALUES (?)", {currentSchemaVersion + 1});
    });
    Database newer(*ParseDatabaseUrl(url, error));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, newer.Open());
    QCOMPARE(Versions(database), QList<int>({currentSchemaVersion, currentSchemaVersion + 1}));
}

void DatabaseTest::damagedFileKeptAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << QByteArray("these are my notes, not a database\n");
    QByteArray header("SQLite format 3\0", 16);
    QTest::newRow("a header and nonsense") << header + QByteArray(4096, '\xa5');
    QTest::newRow("random") << QByteArray(8192, '\x17');
}

void DatabaseTest::damagedFileKeptAside() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir folder;
    const QString path = folder.path() + "/morvane-server.sqlite";
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    QString error;
    Database database(*ParseDatabaseUrl("sqlite:" + path, error));
    database.Open();
    QCOMPARE(Versions(database), QList<int>({currentSchemaVersion}));
    const QStringList aside = QDir(folder.path()).entryList({"morvane-server.sqlite.damaged-*"});
    QCOMPARE(aside.size(), 1);
    QFile kept(folder.path() + "/" + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), bytes);
}

// (Both on a PostgreSQL server of its own, whichever the suite's engine.)
// The server's connections outlive a restart of PostgreSQL: a request fails meanwhile, the
// next one after it is back succeeds.
void DatabaseTest::reconnectsAfterPostgresqlRestart() {
    PostgresInstance postgres;
    QString error;
    QVERIFY2(postgres.Start(error), qPrintable(error));
    Database database(*ParseDatabaseUrl(postgres.NewDatabaseUrl(), error));
    database.Open();
    Store store(database, WallClock());
    QCOMPARE(store.QueuedCount(), 0);
    QVERIFY2(postgres.Restart(error), qPrintable(error));
    bool failedOnce = false;
    try {
        store.QueuedCount();
    } catch (const DatabaseError &) {
        failedOnce = true;
    }
    if (failedOnce) qInfo("the first transaction after the restart failed, as it may");
    QCOMPARE(store.QueuedCount(), 0);
}

QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_server_database.moc"
