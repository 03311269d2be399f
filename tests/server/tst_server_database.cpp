/*
 * Tests the parsing of database URLs, the schema migrations, and how Database behaves when its
 * file or its server fails. backend_ is started once and gives the migration tests a fresh URL
 * each, on whichever engine the suite runs; the damaged-file and reconnection tests make their own
 * URLs. Open brings the schema up to date and Transaction then reads it, with Versions and UpTo
 * comparing the recorded migrations with the expected ones. To see what survives reopening, a test
 * builds a second Database on the same URL.
 */
#include "ServerTestSupport.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>
#include <cstdio>
#include <thread>
#include <unistd.h>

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
    void namesFoldedAgain();
    void damagedFileKeptAside_data();
    void damagedFileKeptAside();
    void reconnectsAfterPostgresqlRestart();
    void unreachedPostgresqlTriedASecondLater();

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
    // The parsed parts joined into one string. For a refused URL it is empty and not looked at.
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
    // STATE_DIRECTORY may hold several paths joined by colons, as systemd sets it. The first one
    // is used, and it goes before XDG_DATA_HOME, which is still set here.
    qputenv("STATE_DIRECTORY", "/var/lib/morvane-server:/var/lib/other");
    QCOMPARE(DefaultDatabaseUrl(), QString("sqlite:/var/lib/morvane-server/morvane-server.sqlite"));
    // A variable that was not set came back from qgetenv as a null array. qputenv alone would
    // leave it set but empty, so it is removed again. The environment belongs to the whole
    // process, later tests included.
    qputenv("STATE_DIRECTORY", state);
    if (state.isNull()) qunsetenv("STATE_DIRECTORY");
    qputenv("XDG_DATA_HOME", data);
    if (data.isNull()) qunsetenv("XDG_DATA_HOME");
}

namespace {
// Reads the recorded versions in order, so one that is missing or recorded twice shows as a
// difference from UpTo.
QList<int> Versions(Database &database) {
    QList<int> versions;
    database.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT version FROM schema_version ORDER BY version");
        while (query.next())
            versions << query.value(0).toInt();
    });
    return versions;
}

// Every version, each migrated once.
QList<int> UpTo(int version) {
    QList<int> versions;
    for (int v = 1; v <= version; ++v)
        versions << v;
    return versions;
}

// What this process writes to stderr meanwhile.
class StderrCapture {
  public:
    // Works on file descriptor 2 itself, so it also catches what libraries write without going
    // through Qt. The flush first sends text still buffered to the old target, and saved_ keeps
    // that target for Stop.
    StderrCapture() {
        file_.open();
        std::fflush(stderr);
        saved_ = dup(2);
        dup2(file_.handle(), 2);
    }
    ~StderrCapture() { Stop(); }
    // May be called again, as the destructor does: saved_ is -1 after the first call, so the
    // descriptor is put back once. The flush has to come before dup2, or text still buffered would
    // go to the real stderr instead of the file.
    QString Stop() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
        file_.seek(0);
        return QString::fromUtf8(file_.readAll());
    }

  private:
    QTemporaryFile file_;
    int saved_ = -1;
};

// Libraries may write to stderr as well, so only lines with the server's own prefix are kept.
QStringList ServerLines(const QString &text) {
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n')))
        if (line.startsWith(QLatin1String("morvane-server:"))) lines << line;
    return lines;
}
} // namespace

void DatabaseTest::migratedOnceAndVersioned() {
    const QString url = backend_.FreshUrl();
    QString error;
    {
        Database database(*ParseDatabaseUrl(url, error));
        database.Open();
        QCOMPARE(Versions(database), UpTo(currentSchemaVersion));
        TestPlayer player;
        QCOMPARE(Store(database, WallClock()).Register(player.Key(), CheckName("Kept")),
                 Store::Registration::Registered);
    }
    // Opened again: nothing migrated twice, nothing lost.
    Database again(*ParseDatabaseUrl(url, error));
    again.Open();
    QCOMPARE(Versions(again), UpTo(currentSchemaVersion));
    again.Transaction([&](QSqlDatabase &db) {
        QSqlQuery query = Execute(db, "SELECT name FROM players");
        // A failed QVERIFY leaves only the lambda, not the test function. It keeps value(0) from
        // being read without a row, and the failure is still recorded.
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
    // The refused open must leave the table as it was: the extra version is still there and
    // nothing was added.
    QCOMPARE(Versions(database), UpTo(currentSchemaVersion + 1));
}

// Names registered by version 1, whose keys were folded one character to one: their keys are
// folded again in full. "STRASSE" already had its key; "Straße" now has the same, so it
// keeps its old one, both players keep their names, and that is said once.
void DatabaseTest::namesFoldedAgain() {
    const QString url = backend_.FreshUrl();
    QString error;
    TestClock clock;
    TestPlayer first, second, other, gone, newcomer;
    // One day ahead, in milliseconds, so that the deleted player's name is still held back when
    // the newcomer asks for it.
    const qint64 quarantined = clock.clock()() + 86'400'000;
    {
        Database old(*ParseDatabaseUrl(url, error));
        // Stops at version 1, which leaves the old tables to be filled by hand; Open would go on
        // to the current version.
        MigrateTo(old, 1);
        QCOMPARE(Versions(old), QList<int>({1}));
        old.Transaction([&](QSqlDatabase &db) {
            const auto add = [&](const TestPlayer &player, const QString &name, qint64 created,
                                 const QVariant &deleted, const QVariant &freeFrom) {
                Execute(db, "INSERT INTO players (key, name, created, deleted) VALUES (?, ?, ?, ?)",
                        {QString::fromStdString(player.Key()), name, created, deleted});
                // The key as version 1 made it. toCaseFolded maps one character to one, so
                // "Straße" gives "straße" and "STRASSE" gives "strasse": two different keys.
                const QString oldKey =
                    name.normalized(QString::NormalizationForm_KC).toCaseFolded();
                Execute(db, "INSERT INTO names (name_key, player, free_from) VALUES (?, ?, ?)",
                        {oldKey, QString::fromStdString(player.Key()), freeFrom});
            };
            add(first, "Straße", 1, NullInteger(), NullInteger());
            add(second, "STRASSE", 2, NullInteger(), NullInteger());
            add(other, "Ada", 3, NullInteger(), NullInteger());
            add(gone, "Maße", 0, qint64(5), quarantined);
        });
    }
    // Spans both opens below, so that finding exactly one line at the end also shows that the
    // second open said nothing.
    StderrCapture capture;
    {
        Database database(*ParseDatabaseUrl(url, error));
        database.Open();
        QCOMPARE(Versions(database), UpTo(currentSchemaVersion));
        QMap<QString, QString> names;
        database.Transaction([&](QSqlDatabase &db) {
            QSqlQuery query = Execute(db, "SELECT name_key, player FROM names");
            while (query.next())
                names.insert(query.value(0).toString(), query.value(1).toString());
        });
        const auto key = [](const TestPlayer &player) {
            return QString::fromStdString(player.Key());
        };
        // "maße" became "masse", which was free. "straße" would become "strasse", but the second
        // player holds that, so it stays, although its player was created earlier (1 against 2).
        // "ada" is the same under both foldings.
        QCOMPARE(names, (QMap<QString, QString>{{"strasse", key(second)},
                                                {"straße", key(first)},
                                                {"ada", key(other)},
                                                {"masse", key(gone)}}));
        Store store(database, clock.clock());
        QCOMPARE(store.Name(first.Key()), std::optional<QString>("Straße"));
        QCOMPARE(store.Name(second.Key()), std::optional<QString>("STRASSE"));
        // Each of these folds to a key in the table: "Strasse" and "STRAẞE" to "strasse", "ADA" to
        // "ada", and "MASSE" to the "masse" of the deleted player.
        for (const char *taken : {"Strasse", "STRAẞE", "ADA", "MASSE"})
            QCOMPARE(store.Register(newcomer.Key(), CheckName(taken)),
                     Store::Registration::NameTaken);
        // The refusals above must have left the newcomer unregistered, so the same player can
        // still register under a free name.
        QCOMPARE(store.Register(newcomer.Key(), CheckName("Strassen")),
                 Store::Registration::Registered);
    }
    {
        Database again(*ParseDatabaseUrl(url, error));
        again.Open(); // migrated already: nothing said again
    }
    const QStringList lines = ServerLines(capture.Stop());
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains("\"Straße\" (as \"STRASSE\")"), qPrintable(lines[0]));
    QVERIFY2(!lines[0].contains("Ada") && !lines[0].contains("Maße"), qPrintable(lines[0]));
}

void DatabaseTest::damagedFileKeptAside_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << QByteArray("these are my notes, not a database\n");
    // Fifteen characters and the NUL make the 16 bytes an SQLite file starts with, hence the
    // explicit length. A check of the header alone would take this row for a database.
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
    QCOMPARE(Versions(database), UpTo(currentSchemaVersion));
    // Open has put a new database with the full schema at the old path, so the damaged file must
    // be found under another name: exactly one copy, with its bytes unchanged.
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
    // Either outcome is accepted, since a broken connection may come to light only when it is
    // used. The call after this block is outside the try, so an exception there fails the test.
    try {
        store.QueuedCount();
    } catch (const DatabaseError &) {
        failedOnce = true;
    }
    if (failedOnce) qInfo("the first transaction after the restart failed, as it may");
    QCOMPARE(store.QueuedCount(), 0);
}

void DatabaseTest::unreachedPostgresqlTriedASecondLater() {
    // Nobody listens there: each attempt that is made is refused.
    QString error;
    Database database(*ParseDatabaseUrl(
        QStringLiteral("postgresql://morvane@127.0.0.1:%1/none").arg(FreeLoopbackPort()), error));
    // Gives back the message because the checks below tell a real attempt from a withheld one by
    // its wording. "opened" satisfies none of them, so an unexpected success fails too.
    const auto failure = [&database] {
        try {
            database.Connection();
        } catch (const DatabaseError &error) {
            return QString::fromStdString(error.what());
        }
        return QStringLiteral("opened");
    };
    const QString notTried = QStringLiteral("could not be reached a moment ago");
    const QString first = failure();
    QVERIFY2(first.startsWith("cannot open the database") && !first.contains(notTried),
             qPrintable(first));
    // Within the second, on this thread or another, the request is failed at once.
    QVERIFY2(failure().contains(notTried), qPrintable(failure()));
    QString other;
    // join() comes before other is read, so the two threads do not touch it at the same time. The
    // same answer on a new thread shows that the failed attempt is remembered across threads.
    std::thread([&] { other = failure(); }).join();
    QVERIFY2(other.contains(notTried), qPrintable(other));
    // A little over the second, so that the next call makes a real attempt and fails with the
    // first kind of message again.
    QThread::msleep(1100);
    const QString later = failure();
    QVERIFY2(later.startsWith("cannot open the database") && !later.contains(notTried),
             qPrintable(later));
}

QTEST_GUILESS_MAIN(DatabaseTest)
#include "tst_server_database.moc"
