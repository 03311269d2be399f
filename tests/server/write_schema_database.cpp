// Writes a small database of the server's current schema, with a little of everything in it,
// for tst_server_migration: each schema version's database is kept in tests/server/data/
// (schema-vN.sqlite, and schema-vN.pgsql: pg_dump's plain SQL of one written on PostgreSQL),
// and later servers must open it and find its data. Not a test.
//   write_schema_database NEW-FILE | postgresql://user@host:port/empty-database
#include "ServerTestSupport.h"
#include "store/Schema.h"
#include "store/Store.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication application(argc, argv);
    const QString target = argc == 2 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool postgresql = target.startsWith("postgresql:");
    if (target.isEmpty() || (!postgresql && QFile::exists(target))) {
        std::fprintf(stderr, "usage: write_schema_database NEW-FILE | POSTGRESQL-URL\n");
        return 2;
    }
    crypto::Initialise();
    {
        QString error;
        const auto url = ParseDatabaseUrl(postgresql ? target : "sqlite:" + target, error);
        if (!url) {
            std::fprintf(stderr, "write_schema_database: %s\n", qPrintable(error));
            return 2;
        }
        Database database(*url);
        database.Open();
        TestClock clock; // 2027-01-01 12:00 UTC
        Store store(database, clock.clock());
        const TestPlayer ada, bob, gone;
        store.Register(ada.Key(), CheckName("Zoë O'Neil"));
        store.Register(bob.Key(), CheckName("Bob"));
        store.Register(gone.Key(), CheckName("Gone"));
        store.DeletePlayer(gone.Key());

        // Ada: a run on the boards, with its ticket started and its replay.
        const Store::Ticket ticket = store.IssueTicket(ada.Key());
        store.StartTicket(ticket.id, ada.Key());
        clock.Advance(61000);
        Store::Submission run;
        run.player = ada.Key();
        run.ticket = ticket.id;
        run.seconds = 61;
        run.objects = 17;
        run.replay = QByteArray("the replay of Zoë's run");
        run.replaySha256 = crypto::Sha256Hex(run.replay->toStdString());
        store.Submit(run);
        const auto job = store.Claim(60000);
        if (!job || !store.Finish(*job, {run_state::board, "", false}, 0)) return 1;
        // Bob: one waiting for a verifier, one still without its replay, a ticket unused.
        Store::Submission waiting;
        waiting.player = bob.Key();
        waiting.seconds = 9;
        waiting.objects = 6;
        waiting.replay = QByteArray("bob's offline run");
        waiting.replaySha256 = crypto::Sha256Hex(waiting.replay->toStdString());
        store.Submit(waiting);
        Store::Submission later = waiting;
        later.replay.reset();
        later.replaySha256 = crypto::Sha256Hex("bob's second run");
        store.Submit(later);
        store.IssueTicket(bob.Key());
        store.UseNonce(bob.Key(), "nonce-of-bob-0123456789", clock.Now() + 301000);

        if (!postgresql) {
            QSqlDatabase db = database.Connection();
            ExecuteDirect(db, "PRAGMA wal_checkpoint(TRUNCATE)");
            ExecuteDirect(db, "PRAGMA journal_mode=DELETE");
            // Small pages: the file is kept in the repository.
            ExecuteDirect(db, "PRAGMA page_size=1024");
            ExecuteDirect(db, "VACUUM");
        }
    }
    std::printf("schema version %d written to %s\n", currentSchemaVersion, argv[1]);
    return 0;
}
