/*
 * Gives the server suites their surroundings: a hand-moved clock, signing players, a database
 * backend and the API on top. TestBackend starts a PostgreSQL server or uses a folder of SQLite
 * files, then hands out a new database for each request. ApiHarness takes one of those and passes
 * requests straight to Api::Handle, with no socket between. Its clock serves both the API and the
 * signatures of its players, so the two agree however far a test moves it.
 */
#include "ServerTestSupport.h"

#include "core/RequestSignature.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSqlDatabase>
#include <QThread>
#include <csignal>
#include <unistd.h>

TestClock::TestClock(std::int64_t startMs)
    : now_(std::make_shared<std::atomic<std::int64_t>>(startMs)) {}

Clock TestClock::clock() const {
    // The function holds its own share of the time, so it sees later changes and stays valid after
    // the TestClock is gone.
    auto now = now_;
    return [now] { return now->load(); };
}

TestPlayer::TestPlayer() {
    crypto::Initialise();
    crypto::NewKeyPair(public_, secret_);
    keyHex_ = crypto::ToHex(public_.data(), public_.size());
}

// An empty nonce is replaced by a random one, so repeated calls give different headers. A test
// that wants the same request twice passes its own nonce.
std::string TestPlayer::Authorization(const std::string &method, const std::string &target,
                                      const std::string &body, std::int64_t timeSeconds,
                                      const std::string &nonce) const {
    return AuthorizationHeader(public_, secret_, method, target, timeSeconds,
                               nonce.empty() ? crypto::RandomId() : nonce, body);
}

ApiRequest TestPlayer::Signed(const std::string &method, const std::string &target,
                              const std::string &body, std::int64_t timeSeconds,
                              const std::string &nonce) const {
    return {method, target, Authorization(method, target, body, timeSeconds, nonce), body, {}};
}

namespace {
// Start gives the data folder to this same number; the two have to stay equal.
constexpr const char *unprivilegedUser = "65534"; // nobody
}

PostgresInstance::PostgresInstance() = default;

PostgresInstance::~PostgresInstance() {
    Stop();
}

void PostgresInstance::Stop() {
    // With no process the pid would be 0, and the signal below would reach the test's own process
    // group. It also makes a second Stop harmless.
    if (server_.state() == QProcess::NotRunning) return;
    // SIGINT: PostgreSQL's fast shutdown.
    ::kill(static_cast<pid_t>(server_.processId()), SIGINT);
    if (!server_.waitForFinished(15000)) {
        server_.kill();
        server_.waitForFinished(5000);
    }
}

// The whole command line, program first; callers split it with first() and mid(1). setpriv
// replaces itself with the program, so the pid QProcess knows is the server's and Stop can signal
// it directly.
QStringList PostgresInstance::AsOwner(const QString &program, const QStringList &arguments) const {
    if (::geteuid() != 0) return QStringList{program} + arguments;
    return QStringList{"setpriv",        "--reuid", unprivilegedUser, "--regid", unprivilegedUser,
                       "--clear-groups", "--",      program} +
           arguments;
}

void PostgresInstance::ListenOn(const QString &address, const QStringList &launcher,
                                const QString &clients) {
    host_ = address;
    launcher_ = launcher;
    clients_ = clients;
    // A port other than 0 tells Launch to keep it instead of looking for a free one.
    port_ = 5432;
}

bool PostgresInstance::Start(QString &error) {
    const QStringList versions =
        QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    // No break: the last version in name order that has a postgres binary wins.
    for (const QString &version : versions)
        if (QFile::exists("/usr/lib/postgresql/" + version + "/bin/postgres"))
            bin_ = "/usr/lib/postgresql/" + version + "/bin/";
    if (bin_.isEmpty()) {
        error = "no PostgreSQL under /usr/lib/postgresql (the postgresql package)";
        return false;
    }
    if (!folder_.isValid()) {
        error = "no temporary folder";
        return false;
    }
    // A temporary folder is open to its owner alone, so without this initdb, run as the
    // unprivileged user, could not write there.
    if (::geteuid() == 0 && ::chown(qPrintable(folder_.path()), 65534, 65534) != 0) {
        error = "cannot give the temporary folder to nobody";
        return false;
    }
    const QString data = folder_.path() + "/data";
    QProcess initdb;
    // The test's own working directory may be closed to the unprivileged user; this one is not.
    initdb.setWorkingDirectory(folder_.path());
    initdb.setProcessChannelMode(QProcess::MergedChannels);
    const QStringList init = AsOwner(bin_ + "initdb", {"-D", data, "-U", "morvane", "--auth=trust",
                                                       "-E", "UTF8", "--no-sync", "--locale=C"});
    initdb.start(init.first(), init.mid(1));
    if (!initdb.waitForFinished(60000) || initdb.exitCode() != 0) {
        error = "initdb failed: " + QString::fromLocal8Bit(initdb.readAll());
        return false;
    }
    // The file initdb writes admits local and loopback connections only. The extra line has to be
    // in place before Launch, as the server reads it when it starts.
    if (!clients_.isEmpty()) {
        QFile hba(data + "/pg_hba.conf");
        if (!hba.open(QIODevice::Append) ||
            hba.write(QStringLiteral("host all all %1 trust\n").arg(clients_).toUtf8()) < 0) {
            error = "cannot add the clients' network to pg_hba.conf";
            return false;
        }
    }
    return Launch(error);
}

bool PostgresInstance::Restart(QString &error) {
    Stop();
    return Launch(error);
}

bool PostgresInstance::Launch(QString &error) {
    const QString data = folder_.path() + "/data";
    // True after ListenOn and on a Restart, where clients already hold the port in their URLs.
    // Otherwise each attempt picks a new port, since another process may take one between the
    // search and the server's bind.
    const bool again = port_ != 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!again) port_ = FreeLoopbackPort();
        // The data lives no longer than the test, so surviving a power cut is given up for speed.
        // The Unix socket goes into the folder too, where the unprivileged user may write.
        const QStringList postgres =
            AsOwner(bin_ + "postgres", {"-D", data, "-h", host_, "-p", QString::number(port_), "-k",
                                        folder_.path(), "-c", "fsync=off", "-c",
                                        "synchronous_commit=off", "-c", "full_page_writes=off"});
        const QStringList run = launcher_ + postgres;
        server_.setWorkingDirectory(folder_.path());
        server_.setProcessChannelMode(QProcess::MergedChannels);
        // Appended, so the log keeps the output of earlier attempts and of runs before a Restart.
        server_.setStandardOutputFile(folder_.path() + "/postgres.log", QIODevice::Append);
        server_.start(run.first(), run.mid(1));
        if (!server_.waitForStarted(10000)) continue;
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired() && server_.state() == QProcess::Running) {
            {
                // A started process may not accept connections yet, so readiness is tested by
                // really connecting, every 100 ms for up to 30 seconds.
                QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "morvane-test-probe");
                db.setHostName(host_);
                db.setPort(port_);
                db.setUserName("morvane");
                db.setDatabaseName("postgres");
                const bool open = db.open();
                db.close();
                if (open) {
                    // Qt wants no QSqlDatabase left on a connection when it is removed. Here `db`
                    // is still in scope, so it is emptied first; on the other path the inner block
                    // ends its life.
                    db = QSqlDatabase();
                    QSqlDatabase::removeDatabase("morvane-test-probe");
                    return true;
                }
            }
            QSqlDatabase::removeDatabase("morvane-test-probe");
            QThread::msleep(100);
        }
        // QProcess cannot start again while the old process runs, so it must be gone before the
        // next attempt.
        server_.kill();
        server_.waitForFinished(5000);
    }
    QFile log(folder_.path() + "/postgres.log");
    log.open(QIODevice::ReadOnly);
    error = "postgres did not start: " + QString::fromLocal8Bit(log.readAll().right(2000));
    return false;
}

QString PostgresInstance::NewDatabaseUrl() {
    // Counted from test_1, so every call names another database on this server.
    const QString name = QStringLiteral("test_%1").arg(++databases_);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", "morvane-test-admin");
        db.setHostName(host_);
        db.setPort(port_);
        db.setUserName("morvane");
        db.setDatabaseName("postgres");
        if (db.open()) ExecuteDirect(db, "CREATE DATABASE " + name);
        db.close();
    }
    QSqlDatabase::removeDatabase("morvane-test-admin");
    return QStringLiteral("postgresql://morvane@%1:%2/%3").arg(host_).arg(port_).arg(name);
}

// Any other value, or none, selects SQLite.
TestBackend::TestBackend()
    : postgresql_(qEnvironmentVariable("MORVANE_TEST_BACKEND") == "postgresql") {
    crypto::Initialise();
}

bool TestBackend::Start(QString &error) {
    if (!postgresql_) return sqliteFolder_.isValid();
    postgres_ = std::make_unique<PostgresInstance>();
    return postgres_->Start(error);
}

// With PostgreSQL this needs a successful Start first, which creates the instance; with SQLite it
// counts up file names: 1.sqlite, 2.sqlite.
QString TestBackend::FreshUrl() {
    if (postgresql_) return postgres_->NewDatabaseUrl();
    return QStringLiteral("sqlite:%1/%2.sqlite").arg(sqliteFolder_.path()).arg(++files_);
}

std::unique_ptr<Database> TestBackend::FreshDatabase() {
    QString error;
    const auto url = ParseDatabaseUrl(FreshUrl(), error);
    if (!url) return nullptr;
    auto database = std::make_unique<Database>(*url);
    database->Open();
    return database;
}

// Members are initialised in the order the class declares them: clock, database, api. The API is
// built from the other two, so that order must stay; it also destroys the API before its database.
ApiHarness::ApiHarness(TestBackend &backend, std::function<void()> runQueued)
    : database(backend.FreshDatabase()),
      api(std::make_unique<Api>(*database, clock.clock(), std::move(runQueued))) {}

// Sent without an authorization, as from somebody who has no key.
ApiResponse ApiHarness::Get(const std::string &target) {
    return api->Handle({"GET", target, {}, {}, {}});
}

ApiResponse ApiHarness::Call(const TestPlayer &player, const std::string &method,
                             const std::string &target, const std::string &body) {
    return api->Handle(player.Signed(method, target, body, NowSeconds()));
}

bool ApiHarness::Register(const TestPlayer &player, const QString &name) {
    const QJsonObject body{{"name", name}};
    return Call(player, "POST", "/v1/players",
                QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString())
               .status == 201;
}

// The seed travels as a string because a JSON number read as a double is exact only up to 2^53. If
// the request is refused, the id is empty and the seed 0.
std::pair<std::string, std::uint64_t> ApiHarness::Ticket(const TestPlayer &player) {
    const QJsonObject ticket = JsonOf(Call(player, "POST", "/v1/tickets"));
    return {ticket.value("ticket").toString().toStdString(),
            ticket.value("seed").toString().toULongLong()};
}

QJsonObject JsonOf(const ApiResponse &response) {
    return QJsonDocument::fromJson(QByteArray::fromStdString(response.body)).object();
}

// Empty when the body is not JSON or has no error object, so a test can also use it to check that
// there was no error.
QString ErrorCode(const ApiResponse &response) {
    return JsonOf(response).value("error").toObject().value("code").toString();
}
