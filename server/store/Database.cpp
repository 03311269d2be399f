#include "Database.h"

#include "Schema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QStandardPaths>
#include <QUrl>
#include <atomic>
#include <chrono>
#include <cstdio>

std::optional<DatabaseUrl> ParseDatabaseUrl(const QString &text, QString &error) {
    DatabaseUrl url;
    if (text.startsWith(QLatin1String("sqlite:"))) {
        url.kind = DatabaseUrl::Sqlite;
        url.path = text.mid(7);
        if (url.path.isEmpty()) {
            error = QStringLiteral("sqlite: needs a file's path");
            return std::nullopt;
        }
        return url;
    }
    const QUrl parsed(text, QUrl::StrictMode);
    if (parsed.isValid() && (parsed.scheme() == QLatin1String("postgresql") ||
                             parsed.scheme() == QLatin1String("postgres"))) {
        url.kind = DatabaseUrl::Postgresql;
        url.user = parsed.userName();
        url.password = parsed.password();
        url.host = parsed.host();
        url.port = parsed.port(5432);
        url.name = parsed.path().mid(1);
        if (url.host.isEmpty() || url.name.isEmpty() || url.name.contains(QLatin1Char('/'))) {
            error = QStringLiteral("a PostgreSQL URL is postgresql://user@host:port/database");
            return std::nullopt;
        }
        return url;
    }
    error = QStringLiteral("the database is sqlite:PATH or postgresql://user@host:port/database");
    return std::nullopt;
}

QString DefaultDatabaseUrl() {
    QString folder = qEnvironmentVariable("STATE_DIRECTORY");
    // systemd may list several folders, separated by colons; the first is ours.
    folder = folder.section(QLatin1Char(':'), 0, 0);
    if (folder.isEmpty()) {
        QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
        if (dataHome.isEmpty()) dataHome = QDir::homePath() + QStringLiteral("/.local/share");
        folder = dataHome + QStringLiteral("/morvane-server");
    }
    return QStringLiteral("sqlite:") + folder + QStringLiteral("/morvane-server.sqlite");
}

std::string DatabaseError::OneLine(std::string text) {
    for (char &c : text)
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    std::string line;
    for (const char c : text)
        if (c != ' ' || (!line.empty() && line.back() != ' ')) line.push_back(c);
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

namespace {
std::atomic<int> nextInstance{0};

std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// A second between attempts to reach a PostgreSQL that could not be reached; the attempt
// itself has its connect_timeout (10 s) and a little more.
constexpr std::int64_t retryAfterMs = 1000;
constexpr std::int64_t attemptMs = 11000;
} // namespace

Database::Database(DatabaseUrl url) : url_(std::move(url)), instance_(++nextInstance) {}

Database::~Database() {
    std::lock_guard lock(mutex_);
    for (const QString &name : connections_)
        QSqlDatabase::removeDatabase(name);
}

QSqlDatabase Database::Connection() {
    // Numbered, not named by the system's thread id, which a later thread may get again:
    // Qt refuses a connection to any thread but the one that made it.
    static std::atomic<int> threads{0};
    thread_local const int thread = ++threads;
    const QString name = QStringLiteral("morvane-%1-%2").arg(instance_).arg(thread);
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isOpen()) return db;
    }
    QSqlDatabase db;
    if (QSqlDatabase::contains(name)) {
        db = QSqlDatabase::database(name, false);
    } else {
        db = QSqlDatabase::addDatabase(url_.kind == DatabaseUrl::Sqlite ? QStringLiteral("QSQLITE")
                                                                        : QStringLiteral("QPSQL"),
                                       name);
        std::lock_guard lock(mutex_);
        connections_.push_back(name);
    }
    if (url_.kind == DatabaseUrl::Sqlite) {
        db.setDatabaseName(url_.path);
        // Writers wait for each other rather than fail at once.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    } else {
        db.setHostName(url_.host);
        db.setPort(url_.port);
        db.setUserName(url_.user);
        db.setPassword(url_.password);
        db.setDatabaseName(url_.name);
        // A database across a network that fails silently: what was sent and not taken in
        // 10 s, or an idle connection that answers no probe for 20 s, fails the transaction
        // (503, the client sends again) instead of waiting the kernel's quarter of an hour.
        db.setConnectOptions(QStringLiteral("connect_timeout=10;keepalives=1;keepalives_idle=10;"
                                            "keepalives_interval=5;keepalives_count=2;"
                                            "tcp_user_timeout=10000"));
    }
    if (url_.kind == DatabaseUrl::Postgresql && unreached_) {
        std::int64_t at = tryAgainAtMs_;
        const std::int64_t now = SteadyMs();
        // This thread tries for all; the others meanwhile answer at once.
        if (now < at || !tryAgainAtMs_.compare_exchange_strong(at, now + attemptMs))
            throw DatabaseError("cannot open the database: it could not be reached a moment ago");
    }
    if (!db.open()) {
        if (url_.kind == DatabaseUrl::Postgresql) {
            tryAgainAtMs_ = SteadyMs() + retryAfterMs;
            unreached_ = true;
        }
        throw DatabaseError("cannot open the database: " + db.lastError().text().toStdString());
    }
    unreached_ = false;
    if (url_.kind == DatabaseUrl::Sqlite) {
        ExecuteDirect(db, QStringLiteral("PRAGMA journal_mode=WAL"));
        ExecuteDirect(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
    } else {
        // "already exists, skipping" at each start is no news.
        ExecuteDirect(db, QStringLiteral("SET client_min_messages TO WARNING"));
        // A transaction of ours never waits between its statements; one that does has lost
        // its server (cut off, say), and PostgreSQL, which cannot tell, would keep its rows
        // locked for hours: a queued run held that way is passed by every verifier.
        ExecuteDirect(db, QStringLiteral("SET idle_in_transaction_session_timeout = '15s'"));
    }
    return db;
}

void Database::Transaction(const std::function<void(QSqlDatabase &)> &work) {
    Run(IsPostgresql() ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE"), work);
}

void Database::ReadTransaction(const std::function<void(QSqlDatabase &)> &work) {
    Run(QStringLiteral("BEGIN"), work);
}

void Database::Run(const QString &beginStatement, const std::function<void(QSqlDatabase &)> &work) {
    QSqlDatabase db = Connection();
    {
        QSqlQuery begin(db);
        if (!begin.exec(beginStatement)) {
            const std::string why = begin.lastError().text().toStdString();
            db.close(); // opened again by the next transaction
            throw DatabaseError("cannot begin a transaction: " + why);
        }
    }
    try {
        work(db);
    } catch (...) {
        QSqlQuery rollback(db);
        // A connection that cannot even roll back is broken (PostgreSQL restarted, say):
        // the next transaction opens a new one.
        if (!rollback.exec(QStringLiteral("ROLLBACK"))) db.close();
        throw;
    }
    ExecuteDirect(db, QStringLiteral("COMMIT"));
}

namespace {

// Whether SQLite can read the file as a database at all (a missing file is fine).
bool SqliteFileReadable(const QString &path) {
    if (!QFileInfo::exists(path)) return true;
    bool readable = false;
    const QString name = QStringLiteral("morvane-probe");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
        if (db.open()) {
            QSqlQuery query(db);
            readable = query.exec(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
            if (!readable)
                readable = !query.lastError().text().contains(QLatin1String("not a database")) &&
                           !query.lastError().text().contains(QLatin1String("malformed"));
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return readable;
}

} // namespace

void Database::Open() {
    if (url_.kind == DatabaseUrl::Sqlite) {
        const QString folder = QFileInfo(url_.path).absolutePath();
        if (!QDir().mkpath(folder))
            throw DatabaseError("cannot make the folder " + folder.toStdString());
        // A damaged file is kept aside, whole, and the server starts on a new one.
        if (!SqliteFileReadable(url_.path)) {
            const QString aside = url_.path + QStringLiteral(".damaged-") +
                                  QString::number(QDateTime::currentSecsSinceEpoch());
            if (!QFile::rename(url_.path, aside))
                throw DatabaseError("the database " + url_.path.toStdString() +
                                    " is damaged and cannot be moved aside");
            for (const char *suffix : {"-wal", "-shm"})
                QFile::rename(url_.path + QLatin1String(suffix), aside + QLatin1String(suffix));
            std::fprintf(stderr, "morvane-server: %s is not a readable database; kept as %s\n",
                         qPrintable(url_.path), qPrintable(aside));
        }
    }
    Migrate(*this);
}

QSqlQuery Execute(QSqlDatabase &db, const QString &sql, std::initializer_list<QVariant> values) {
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        throw DatabaseError("cannot prepare \"" + sql.toStdString() +
                            "\": " + query.lastError().text().toStdString());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw DatabaseError("\"" + sql.toStdString() +
                            "\" failed: " + query.lastError().text().toStdString());
    return query;
}

void ExecuteDirect(QSqlDatabase &db, const QString &sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DatabaseError("\"" + sql.toStdString() +
                            "\" failed: " + query.lastError().text().toStdString());
}

QVariant NullInteger() {
    return QVariant(QMetaType::fromType<qlonglong>());
}
QVariant NullText() {
    return QVariant(QMetaType::fromType<QString>());
}
