// The world table's server measured on loopback, beside nginx serving the same bytes:
//   morvane-server-bench [--reads] [--runs] [--large] [--storage] [--seconds S] [--quick]
//                        [--only sqlite|postgresql]
// (all four when none is named)
//   --reads: GET /v1/boards/all and / at 64 connections with wrk, and nginx with the same
//            bytes as static files: requests per second, p50 and p99.
//   --runs:  real 30-second games end to end (ticket, start, end with the replay, verified,
//            on the board) on SQLite and PostgreSQL, with 1 and 4 verifiers.
//   --large: 100,000 players and 1,000,000 runs on the board: the server's resident memory
//            and the page's p99.
//   --storage: the bytes a stored run takes on each engine, for 10-, 60- and 300-second
//            games.
// Prints figures only; it judges nothing.
#include "BenchProcesses.h"
#include "BoardFill.h"
#include "ClusterBench.h"
#include "LoopbackClient.h"
#include "RunLoad.h"
#include "ServerTestSupport.h"
#include "StorageBench.h"
#include "TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Runs the chosen measurements one after another, each with server processes and databases of its
// own, and prints what they cost. The command line fills one Settings, which main hands to Reads,
// Runs and Large, while StorageBench gets just the quick flag and the engine. Reads, Runs and
// Large share one path: open a BenchDatabase, start a server on its URL, send it requests over
// loopback, print. The database is opened before the server because the server is given its URL.
// An error travels back as false through Fail, and main then skips what is left.
struct Settings {
    bool reads = false, runs = false, large = false, cluster = false, storage = false;
    // The length of one wrk run, not of a game: Runs has its own fixed 30 seconds.
    int seconds = 10;
    bool quick = false;
    // Points into argv, which outlives every use of it; null stands for both engines.
    const char *only = nullptr; // one engine: "sqlite" or "postgresql"
    bool Engine(bool postgresql) const {
        return !only || std::strcmp(only, postgresql ? "postgresql" : "sqlite") == 0;
    }
};

// Wall-clock time since the epoch, handed to FillBoard as its present moment; durations are taken
// with QElapsedTimer instead, which a clock change does not disturb.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A fresh database of one engine, and the bench's own connection to it.
class BenchDatabase {
  public:
    // Notes the engine and starts nothing, so that whatever goes wrong comes out of Open with its
    // message.
    explicit BenchDatabase(bool postgresql) : postgresql_(postgresql) {}
    // May be called again on the same object: each call moves to a new database, while a
    // PostgreSQL instance that is already there is kept, so its start is paid for once.
    bool Open(QString &error) {
        if (postgresql_ && !postgres_) {
            postgres_ = std::make_unique<PostgresInstance>();
            if (!postgres_->Start(error)) return false;
        }
        // The counter goes up before it is used, so the first SQLite file is 1.sqlite and a second
        // Open takes 2.sqlite beside it.
        url_ = postgresql_
                   ? postgres_->NewDatabaseUrl()
                   : QStringLiteral("sqlite:%1/%2.sqlite").arg(folder_.path()).arg(++files_);
        const auto parsed = ParseDatabaseUrl(url_, error);
        if (!parsed) return false;
        // The previous connection, if there was one, is destroyed here, so a reference got from
        // Get() before this call must not be used after it.
        database_ = std::make_unique<Database>(*parsed);
        database_->Open();
        return true;
    }
    const QString &Url() const { return url_; }
    // Needs an Open that returned true: before that there is no object to refer to.
    Database &Get() { return *database_; }
    const char *Name() const { return postgresql_ ? "postgresql" : "sqlite"; }

  private:
    bool postgresql_;
    std::unique_ptr<PostgresInstance> postgres_;
    // Holds the SQLite files and deletes them with itself.
    QTemporaryDir folder_;
    int files_ = 0;
    QString url_;
    // Declared last so that it is destroyed first: the connection closes before the folder is
    // removed and before the PostgreSQL instance goes.
    std::unique_ptr<Database> database_;
};

ServerProcess NewServer() {
    return ServerProcess(MORVANE_SERVER, MORVANE_VERIFIER);
}

void PrintWrk(const char *what, const WrkFigures &f) {
    std::printf("%-34s %9.0f req/s  p50 %7.3f ms  p99 %7.3f ms  (%ld requests, %ld errors)\n", what,
                f.requestsPerSecond, f.p50Ms, f.p99Ms, f.requests, f.errors);
}

// The result is false every time, so a caller can print the error and give up in one statement.
bool Fail(const QString &error) {
    std::fprintf(stderr, "server-bench: %s\n", qPrintable(error));
    return false;
}

// The first answer to a path, timed: what a read costs before anything is cached.
std::string TimedGet(int port, const std::string &target, double &ms) {
    QElapsedTimer clock;
    clock.start();
    const Reply reply = Request(port, "GET", target);
    // Nanoseconds keep the fraction that whole milliseconds would lose: 2,345,678 ns gives
    // 2.345678 ms.
    ms = double(clock.nsecsElapsed()) / 1e6;
    // A status other than 200 and an empty body look the same to the caller; the time is set in
    // both cases.
    return reply.status == 200 ? reply.body : std::string();
}

// Uses SQLite whichever engine `only` names, since nginx is the other side of this comparison.
bool Reads(const Settings &settings) {
    std::printf("== board reads: 1,000 players, 3,000 runs on SQLite; wrk, 64 connections, "
                "4 threads, %d s each\n",
                settings.seconds);
    BenchDatabase database(false);
    QString error;
    if (!database.Open(error)) return Fail(error);
    FillBoard(database.Get(), 1000, 3000, NowMs());
    ServerProcess server = NewServer();
    // Zero verifiers, as no run is sent in this measurement.
    if (!server.Start(database.Url(), 0, error)) return Fail(error);
    double jsonMs = 0, pageMs = 0;
    // These two requests come before wrk, so that they are the first this server answers; their
    // bodies then become the files nginx serves, which makes the byte counts of both sides equal.
    const std::string json = TimedGet(server.Port(), "/v1/boards/all", jsonMs);
    const std::string page = TimedGet(server.Port(), "/", pageMs);
    if (json.empty() || page.empty()) return Fail("the server did not answer the board");
    std::printf("first read: /v1/boards/all %.2f ms (%zu bytes), / %.2f ms (%zu bytes)\n", jsonMs,
                json.size(), pageMs, page.size());
    NginxProcess nginx;
    if (!nginx.Start({{"board.json", QByteArray::fromStdString(json)},
                      {"index.html", QByteArray::fromStdString(page)}},
                     4, error))
        return Fail(error);
    const QString serverUrl = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    const QString nginxUrl = QStringLiteral("http://127.0.0.1:%1").arg(nginx.Port());
    // Each server target is followed by its nginx twin, so the lines to compare are printed next
    // to each other.
    const struct {
        const char *name;
        QString url;
    } runs[] = {{"morvane-server /v1/boards/all", serverUrl + "/v1/boards/all"},
                {"nginx          board.json", nginxUrl + "/board.json"},
                {"morvane-server /", serverUrl + "/"},
                {"nginx          index.html", nginxUrl + "/"}};
    for (const auto &run : runs) {
        const auto figures = RunWrk(run.url, 64, 4, settings.seconds, error);
        if (!figures) return Fail(error);
        PrintWrk(run.name, *figures);
    }
    std::printf("morvane-server resident %ld KiB, at most %ld KiB\n", server.ResidentKiB(),
                server.PeakResidentKiB());
    return true;
}

bool Runs(const Settings &settings) {
    const int seconds = 30;
    const int distinct = 40;
    QElapsedTimer recording;
    recording.start();
    // Recorded once, outside the engine loop, so that both engines and both verifier counts are
    // given the same games.
    const std::vector<BenchGame> games = RecordBenchGames(distinct, seconds);
    // An empty list has to stop here: the averages below divide by its size and front() needs an
    // element.
    if (games.empty()) return Fail("no game lasted its 30 seconds");
    int balls = 0;
    for (const BenchGame &game : games)
        balls += game.objects;
    std::printf("== runs end to end: %zu real %d-second games (%.1f balls at the end on average, "
                "%lld bytes each), recorded in %.1f s; 16 clients\n",
                games.size(), seconds, double(balls) / double(games.size()),
                qint64(games.front().replay.size()), double(recording.elapsed()) / 1000);
    for (const bool postgresql : {false, true}) {
        if (!settings.Engine(postgresql)) continue;
        BenchDatabase database(postgresql);
        for (const int verifiers : {1, 4}) {
            QString error;
            // A new database for each verifier count, so the second round does not start with the
            // first one's runs on its board.
            if (!database.Open(error)) return Fail(error);
            ServerProcess server = NewServer();
            if (!server.Start(database.Url(), verifiers, error)) return Fail(error);
            // The load grows with the verifiers to keep the work for each the same: 1,000 runs for
            // one and 4,000 for four, or 200 and 800 when quick.
            const int runs = (settings.quick ? 200 : 1000) * verifiers;
            const RunLoadFigures f = RunLoad(server.Port(), database.Get(), games, runs, 16);
            // Undecided runs do not count towards the rate: 1,000 runs with 10 undecided in 20 s
            // give 990 / 20 = 49.5 runs/s.
            const double rate = (f.runs - f.undecided) / f.decidedSeconds;
            std::printf("%-10s verifiers=%d  runs=%d  ends sent in %.2f s (%.0f/s)  decided in "
                        "%.2f s: %.0f runs/s, %.0f per verifier  board=%d other=%d "
                        "undecided=%d  board page entries=%d\n",
                        database.Name(), verifiers, f.runs, f.submitSeconds,
                        f.runs / f.submitSeconds, f.decidedSeconds, rate, rate / verifiers,
                        f.onBoard, f.otherwise, f.undecided, f.boardEntries);
        }
    }
    return true;
}

bool Large(const Settings &settings) {
    const int players = 100000, runs = 1000000;
    for (const bool postgresql : {false, true}) {
        if (!settings.Engine(postgresql)) continue;
        BenchDatabase database(postgresql);
        QString error;
        if (!database.Open(error)) return Fail(error);
        QElapsedTimer clock;
        clock.start();
        FillBoard(database.Get(), players, runs, NowMs());
        std::printf("== large board on %s: %d players, %d runs, made in %.1f s\n", database.Name(),
                    players, runs, double(clock.elapsed()) / 1000);
        ServerProcess server = NewServer();
        if (!server.Start(database.Url(), 2, error)) return Fail(error);
        // Taken before any request, as the base to compare with the resident figure after the
        // load.
        std::printf("resident at start %ld KiB\n", server.ResidentKiB());
        for (const char *target : {"/", "/v1/boards/all", "/v1/boards/week", "/?page=1000"}) {
            double ms = 0;
            // An answer other than 200 does not end the measurement here; it shows as 0 bytes.
            const std::string body = TimedGet(server.Port(), target, ms);
            std::printf("first read %-16s %8.1f ms (%zu bytes)\n", target, ms, body.size());
        }
        const QString base = QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
        for (const char *target : {"/", "/?page=1000"}) {
            const auto figures = RunWrk(base + target, 64, 4, settings.seconds, error);
            if (!figures) return Fail(error);
            // The pointer from qPrintable lives until the end of this statement, which is long
            // enough for the call but not for keeping it in a variable.
            PrintWrk(qPrintable(QStringLiteral("morvane-server %1").arg(target)), *figures);
        }
        std::printf("resident after %ld KiB, at most %ld KiB\n", server.ResidentKiB(),
                    server.PeakResidentKiB());
    }
    return true;
}

} // namespace

int main(int argc, char **argv) {
    // Each figure shows as soon as it is measured.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Has to be set before QApplication is made, which picks its platform then; with it no display
    // is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QuietPlatformNotices();
    Settings settings;
    // An option that takes a value consumes the next argument too; as the last word, without a
    // value, it falls through to the usage text and exit code 2.
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--reads"))
            settings.reads = true;
        else if (!std::strcmp(argv[i], "--runs"))
            settings.runs = true;
        else if (!std::strcmp(argv[i], "--large"))
            settings.large = true;
        else if (!std::strcmp(argv[i], "--storage"))
            settings.storage = true;
        else if (!std::strcmp(argv[i], "--cluster"))
            settings.cluster = true;
        else if (!std::strcmp(argv[i], "--quick"))
            settings.quick = true;
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            settings.only = argv[++i];
        else if (!std::strcmp(argv[i], "--seconds") && i + 1 < argc)
            settings.seconds = std::atoi(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: morvane-server-bench [--reads] [--runs] [--large] [--cluster] "
                         "[--storage] [--seconds S] [--quick] [--only sqlite|postgresql]\n");
            return 2;
        }
    }
    // The cluster measurement runs alone: other choices are passed over, and it gets the seconds
    // as given, before the quick limit below.
    if (settings.cluster)
        return ClusterBench(MORVANE_SERVER, MORVANE_VERIFIER, MORVANE_NGINX_SITE, settings.seconds,
                            settings.quick)
                   ? 0
                   : 1;
    // The cluster is not among the defaults; --quick or --only alone still selects all four.
    if (!settings.reads && !settings.runs && !settings.large && !settings.storage)
        settings.reads = settings.runs = settings.large = settings.storage = true;
    // A limit, not a fixed length: the default 10 becomes 3, while --seconds 2 stays 2. Done after
    // parsing, so the order of the options does not matter.
    if (settings.quick) settings.seconds = std::min(settings.seconds, 3);
    crypto::Initialise();
    // The first failure skips the rest and makes the exit code 1.
    bool ok = true;
    if (ok && settings.reads) ok = Reads(settings);
    if (ok && settings.runs) ok = Runs(settings);
    if (ok && settings.large) ok = Large(settings);
    if (ok && settings.storage) ok = StorageBench(settings.quick, settings.only);
    return ok ? 0 : 1;
}
