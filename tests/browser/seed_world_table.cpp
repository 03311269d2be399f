// Fills a fresh world table's database for the browser suite through the server's own store:
// players, and runs decided as a verifier would decide them, at the times the boards need
// (verifying real games would take as long as the games themselves). Prints, as JSON, who
// each board should show, best first.
//
//   seed_world_table DATABASE-URL REPLAY-FILE
#include "api/Boards.h"
#include "core/Crypto.h"
#include "core/Names.h"
#include "store/Database.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <atomic>
#include <cstdio>

namespace {

std::atomic<std::int64_t> seedTime{0};

struct Seeder {
    Store &store;
    QJsonObject expected{{"all", QJsonArray()}, {"week", QJsonArray()}, {"day", QJsonArray()}};

    // `unchecked`: written as it is, past the rules for names.
    std::string Player(const QString &name, bool unchecked = false) {
        // Any 32 bytes make a key the store accepts; these are the name's hash.
        const std::string key = crypto::Sha256Hex(name.toStdString());
        const NameCheck check =
            unchecked ? NameCheck{true, name, name.toCaseFolded(), {}} : CheckName(name);
        if (store.Register(key, check) != Store::Registration::Registered)
            qFatal("cannot register %s", qPrintable(name));
        return key;
    }

    void Run(const std::string &key, int seconds, std::int64_t endedMs, const QByteArray &replay,
             const char *state, const char *reason = "") {
        seedTime = endedMs;
        Store::Submission submission;
        submission.player = key;
        submission.seconds = seconds;
        submission.objects = seconds / 4 + 3;
        submission.replaySha256 = crypto::Sha256Hex(replay.toStdString());
        submission.replay = replay;
        const std::string id = store.Submit(submission).first.id;
        const auto job = store.Claim(60000);
        if (!job || job->runId != id || !store.Finish(*job, {state, reason, false}, 0))
            qFatal("the run was not decided");
    }

    // Who is on which board, in order; the caller adds them best first.
    void Expect(const QString &name, std::int64_t endedMs, std::int64_t nowMs) {
        for (const auto &[board, kind] :
             {std::pair{"all", BoardKind::All}, std::pair{"week", BoardKind::Week},
              std::pair{"day", BoardKind::Day}}) {
            const BoardWindow window = WindowOf(kind, nowMs);
            if (endedMs < window.fromMs || endedMs >= window.toMs) continue;
            QJsonArray names = expected.value(board).toArray();
            names.append(name);
            expected.insert(board, names);
        }
    }
};

} // namespace

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 3) {
        std::fputs("usage: seed_world_table DATABASE-URL REPLAY-FILE\n", stderr);
        return 2;
    }
    crypto::Initialise();
    QString error;
    const auto url = ParseDatabaseUrl(arguments[1], error);
    if (!url) qFatal("%s", qPrintable(error));
    QFile file(arguments[2]);
    if (!file.open(QIODevice::ReadOnly)) qFatal("cannot read %s", qPrintable(arguments[2]));
    const QByteArray replay = file.readAll();
    Database database(*url);
    database.Open();
    Store store(database, [] { return seedTime.load(); });
    Seeder seed{store};

    const std::int64_t now = WallClockMs();
    const std::int64_t day = WindowOf(BoardKind::Day, now).fromMs;
    const std::int64_t week = WindowOf(BoardKind::Week, now).fromMs;
    constexpr std::int64_t minute = 60 * 1000, hourMs = 60 * minute, dayMs = 24 * hourMs;

    // Best first: the order every board shows them in.
    const std::string zoe = seed.Player(QStringLiteral("Zoë O'Neil & Co"));
    const std::int64_t zoeEnded = day + (now - day) / 2;
    seed.Run(zoe, 500, zoeEnded, replay, "board");
    seed.Expect(QStringLiteral("Zoë O'Neil & Co"), zoeEnded, now);
    // More seconds, but refused: on no board, only on her page with the server's reason.
    seed.Run(zoe, 900, zoeEnded - 1, "not a replay: refused", "refused",
             "the replay does not play as sent: second 3 differs");
    seed.Run(zoe, 120, now - 3 * dayMs, "not a replay: offline", "offline");

    const std::string old = seed.Player(QStringLiteral("Old Timer"));
    seed.Run(old, 480, now - 400 * dayMs, replay, "board");
    seed.Expect(QStringLiteral("Old Timer"), now - 400 * dayMs, now);

    // This week but not today: there is no such time on a Monday.
    if (day - hourMs >= week) {
        const std::string runner = seed.Player(QStringLiteral("Week Runner"));
        seed.Run(runner, 450, day - hourMs, replay, "board");
        seed.Expect(QStringLiteral("Week Runner"), day - hourMs, now);
    }

    const std::string bird = seed.Player(QStringLiteral("Morning Bird"));
    const std::int64_t birdEnded = day + (now - day) / 4;
    seed.Run(bird, 400, birdEnded, replay, "board");
    seed.Expect(QStringLiteral("Morning Bird"), birdEnded, now);

    // A name the rules refuse, as a damaged row or an older server might have left it: the
    // page must still show it as text.
    const QString hostile = QStringLiteral("<img src=x onerror=alert(1)><b>bold</b> \"'&");
    seed.Run(seed.Player(hostile, true), 350, now - 20 * dayMs, replay, "board");
    seed.Expect(hostile, now - 20 * dayMs, now);

    // Enough players of long ago for a second page of the all-time board.
    for (int i = 1; i <= 103; ++i) {
        const QString name = QStringLiteral("Player %1").arg(i, 3, 10, QLatin1Char('0'));
        const std::int64_t ended = now - 30 * dayMs - i * minute;
        seed.Run(seed.Player(name), 300 - i, ended, replay, "board");
        seed.Expect(name, ended, now);
    }

    QJsonObject out = seed.expected;
    out.insert("zoe", QString::fromStdString(zoe));
    out.insert("hostile", hostile);
    std::fputs(QJsonDocument(out).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputc('\n', stdout);
    return 0;
}
