/*
 * Starts the server program on a new SQLite file for each test, runs the same program again as a
 * command on that file, and asks the running server over HTTP what it now holds. Command returns
 * the exit status and both outputs, while Register and PlayerName act as a player with signed
 * requests. So a test sees both what a command says and what it did. Exit status 0 means done, 1
 * refused or failed, and 2 wrong use.
 */
#include "LoopbackClient.h"
#include "ServerTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// The commands an operator runs beside the service, on SQLite, with the real server running on
// the database all along. backup: the copy is whole and never overwrites; restore puts exactly
// the backup's data in place, which the running server then answers with, and a damaged
// backup changes nothing. admin: what each says, and that the running server obeys it.
class CommandsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void init();
    void cleanup();
    void backupAndRestoreWhileServing();
    void backupNeverOverwrites();
    void damagedBackupsAreRefused_data();
    void damagedBackupsAreRefused();
    void adminCommands();

  private:
    struct Outcome {
        // Stays -1 when a command hangs or crashes, which matches none of the statuses the tests
        // expect.
        int status = -1;
        QString out, err;
    };
    Outcome Command(const QStringList &words);
    int Register(const TestPlayer &player, const QString &name);
    QString PlayerName(const TestPlayer &player);
    // Files directly in the folder, where the backups go. The database lives in its subfolder
    // data, so the two lists never mix.
    QStringList FolderFiles();
    QStringList DataFiles(); // beside the database

    // One folder for the whole run, emptied before each test.
    QTemporaryDir folder_;
    QString url_;
    int port_ = 0;
    QProcess server_;
};

void CommandsTest::init() {
    QVERIFY(folder_.isValid());
    // This removes the folder itself as well; the mkpath below makes it again together with data.
    QDir(folder_.path()).removeRecursively();
    QVERIFY(QDir().mkpath(folder_.filePath("data")));
    url_ = "sqlite:" + folder_.filePath("data/table.sqlite");
    port_ = FreeLoopbackPort();
    // The server's error output goes straight to the test's own, so the cause of a failed start
    // can be read there.
    server_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server_.start(MORVANE_SERVER, {"--listen", QString("127.0.0.1:%1").arg(port_), "--database",
                                   url_, "--verifiers", "0"});
    QVERIFY(server_.waitForStarted(10000));
    QDeadlineTimer deadline(20000);
    // A started process need not be listening yet, so the test asks until it gets an answer. It
    // gives up after 20 s, or at once when the server has ended.
    while (Request(port_, "GET", "/healthz").status != 200) {
        QVERIFY2(!deadline.hasExpired() && server_.state() == QProcess::Running,
                 "the server did not answer");
        QThread::msleep(50);
    }
}

void CommandsTest::cleanup() {
    server_.terminate();
    // The process has to be gone before the next init empties the folder and starts server_ again,
    // so one that ignores the polite request is killed after 10 s.
    if (!server_.waitForFinished(10000)) server_.kill();
    server_.waitForFinished(5000);
}

// Runs the program to its end with the database option put before the given words. Both outputs
// are kept apart, so a test can tell results from complaints.
CommandsTest::Outcome CommandsTest::Command(const QStringList &words) {
    QProcess command;
    command.start(MORVANE_SERVER, QStringList{"--database", url_} + words);
    Outcome outcome;
    // Also false when the program could not be started; the outcome then keeps its -1 and empty
    // texts.
    if (!command.waitForFinished(30000)) {
        command.kill();
        command.waitForFinished(5000);
        return outcome;
    }
    // After a crash the exit code means nothing, so it is not passed on.
    outcome.status = command.exitStatus() == QProcess::NormalExit ? command.exitCode() : -1;
    outcome.out = QString::fromUtf8(command.readAllStandardOutput());
    outcome.err = QString::fromUtf8(command.readAllStandardError());
    return outcome;
}

int CommandsTest::Register(const TestPlayer &player, const QString &name) {
    // Built once and used twice: the signature is made over the body, so the bytes signed and the
    // bytes sent must be the same.
    const std::string body = QJsonDocument(QJsonObject{{"name", name}}).toJson().toStdString();
    return Request(port_, "POST", "/v1/players",
                   player.Authorization("POST", "/v1/players", body, WallClockMs() / 1000), body)
        .status;
}

// The player's name as the running server knows it; empty when it does not.
QString CommandsTest::PlayerName(const TestPlayer &player) {
    const Reply reply =
        Request(port_, "GET", "/v1/players/me",
                player.Authorization("GET", "/v1/players/me", {}, WallClockMs() / 1000));
    if (reply.status != 200) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(reply.body))
        .object()
        .value("name")
        .toString();
}

QStringList CommandsTest::FolderFiles() {
    // Hidden files are listed too, so a leftover temporary copy shows up whatever its name.
    // Sorting by name lets the tests compare whole lists.
    return QDir(folder_.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QStringList CommandsTest::DataFiles() {
    return QDir(folder_.filePath("data")).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

void CommandsTest::backupAndRestoreWhileServing() {
    TestPlayer ada, bob, cy;
    QCOMPARE(Register(ada, "Ada"), 201);
    QCOMPARE(Register(bob, "Bob"), 201);
    const QString backup = folder_.filePath("backup.sqlite");
    const Outcome made = Command({"backup", backup});
    QVERIFY2(made.status == 0, qPrintable(made.err));
    // Only the backup itself beside it: no temporary copy is left.
    QCOMPARE(FolderFiles(), QStringList({"backup.sqlite"}));

    // Life goes on: Bob leaves, Cy comes.
    QCOMPARE(Request(port_, "DELETE", "/v1/players/me",
                     bob.Authorization("DELETE", "/v1/players/me", {}, WallClockMs() / 1000))
                 .status,
             200);
    QCOMPARE(Register(cy, "Cy"), 201);
    // The deletion has to be seen before the restore, or Bob's return below would prove nothing.
    QCOMPARE(PlayerName(bob), QString());

    const Outcome restored = Command({"restore", backup});
    QVERIFY2(restored.status == 0, qPrintable(restored.err));
    // The running server answers from the backup's data at once.
    QCOMPARE(PlayerName(ada), QString("Ada"));
    // Bob left after the backup and is back; Cy came after it and is gone. That Cy can register
    // again with 201 shows that neither the key nor the name was left behind.
    QCOMPARE(PlayerName(bob), QString("Bob"));
    QCOMPARE(PlayerName(cy), QString());
    QCOMPARE(Register(cy, "Cy"), 201);
    // The backup itself is only read, and the copy restored from is gone.
    QCOMPARE(FolderFiles(), QStringList({"backup.sqlite"}));
    // The -shm and -wal files are SQLite's own in write-ahead mode, present while the server has
    // the database open. Anything further would be a remnant of the restore.
    QCOMPARE(DataFiles(), QStringList({"table.sqlite", "table.sqlite-shm", "table.sqlite-wal"}));
}

void CommandsTest::backupNeverOverwrites() {
    const QString existing = folder_.filePath("precious");
    {
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
    }
    const Outcome refused = Command({"backup", existing});
    QCOMPARE(refused.status, 1);
    QVERIFY2(refused.err.contains("exists already"), qPrintable(refused.err));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("keep me"));

    // A folder that does not exist is a failure like any other: status 1, and no file left beside
    // the first one.
    const Outcome nowhere = Command({"backup", folder_.filePath("no/such/folder/b.sqlite")});
    QCOMPARE(nowhere.status, 1);
    QCOMPARE(FolderFiles(), QStringList({"precious"}));
    // A missing argument is wrong use and gives 2, which a script can tell from a backup that
    // failed.
    QCOMPARE(Command({"backup"}).status, 2);
}

void CommandsTest::damagedBackupsAreRefused_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("absent") << "absent";
    // No branch below fills in bytes for this kind, so a file of length 0 is written.
    QTest::newRow("empty") << "empty";
    QTest::newRow("random bytes") << "random";
    QTest::newRow("cut in half") << "half";
    QTest::newRow("a page overwritten") << "overwritten";
    QTest::newRow("another program's database") << "foreign";
}

void CommandsTest::damagedBackupsAreRefused() {
    QFETCH(QString, kind);
    TestPlayer ada;
    QCOMPARE(Register(ada, "Ada"), 201);
    const QString whole = folder_.filePath("whole.sqlite");
    QCOMPARE(Command({"backup", whole}).status, 0);
    QFile wholeFile(whole);
    QVERIFY(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray good = wholeFile.readAll();
    // The overwritten case changes bytes 4096 to 8191, so the backup must have at least two pages
    // of 4096.
    QVERIFY(good.size() >= 8192);

    QByteArray bad;
    if (kind == "random") {
        bad.resize(good.size());
        // A fixed pattern and not real randomness, so a failure can be repeated.
        for (qsizetype i = 0; i < bad.size(); ++i)
            bad[i] = char((i * 2654435761u) >> 13);
    } else if (kind == "half") {
        // The header at the start is intact, but the file is shorter than the database it
        // describes.
        bad = good.left(good.size() / 2);
    } else if (kind == "overwritten") {
        bad = good;
        // The second page holds the first table's root: damage it whole.
        for (qsizetype i = 4096; i < 8192; ++i)
            bad[i] = char(0xA5);
    }
    const QString path = folder_.filePath("bad.sqlite");
    // A sound SQLite file that even has a players table, but not this program's columns. Being
    // undamaged is therefore not enough to be accepted.
    if (kind == "foreign") {
        QString error;
        Database other(*ParseDatabaseUrl("sqlite:" + path, error));
        QSqlDatabase db = other.Connection();
        ExecuteDirect(db, "CREATE TABLE players (key TEXT)");
    } else if (kind != "absent") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bad);
    }
    TestPlayer bob;
    // Bob registers after the backup was taken, so he would vanish if a refused restore had
    // replaced the data anyway.
    QCOMPARE(Register(bob, "Bob"), 201);
    const Outcome refused = Command({"restore", path});
    QCOMPARE(refused.status, 1);
    QVERIFY(!refused.err.isEmpty());
    // Nothing changed.
    QCOMPARE(PlayerName(ada), QString("Ada"));
    QCOMPARE(PlayerName(bob), QString("Bob"));
    QCOMPARE(DataFiles(), QStringList({"table.sqlite", "table.sqlite-shm", "table.sqlite-wal"}));
}

void CommandsTest::adminCommands() {
    TestPlayer ada;
    QCOMPARE(Register(ada, "Ada Lovelace"), 201);
    const std::string replay = "a run to moderate";
    // The signature covers the target with its query, so the same string serves for signing and
    // for sending. The hash has to be that of the body.
    const std::string target = "/v1/runs?seconds=9&objects=6&sha256=" + crypto::Sha256Hex(replay);
    const Reply sent =
        Request(port_, "POST", target,
                ada.Authorization("POST", target, replay, WallClockMs() / 1000), replay);
    QCOMPARE(sent.status, 200);
    const QString run = QJsonDocument::fromJson(QByteArray::fromStdString(sent.body))
                            .object()
                            .value("run")
                            .toString();

    // Written in capitals to show that case does not matter; the answer gives the name as it was
    // registered.
    Outcome listed = Command({"admin", "list-runs", "ADA LOVELACE"});
    QCOMPARE(listed.status, 0);
    // The piece after the last line break is dropped, which leaves one line for the player and one
    // for the run.
    QStringList lines = listed.out.split('\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0], "Ada Lovelace\t" + QString::fromStdString(ada.Key()) + "\tlive");
    // Tabs separate id, state, seconds and objects. The run stays queued because this server was
    // started with no verifiers.
    QVERIFY2(lines[1].startsWith(run + "\tqueued\t9\t6\t"), qPrintable(lines[1]));

    // A run still waiting in the queue can be removed as well, not just one on the boards.
    QCOMPARE(Command({"admin", "remove-run", run}).status, 0);
    listed = Command({"admin", "list-runs", "Ada Lovelace"});
    QVERIFY2(listed.out.contains(run + "\trefused\t9\t6\t") &&
                 listed.out.contains("removed by the moderators"),
             qPrintable(listed.out));

    QCOMPARE(Command({"admin", "bar", "ada lovelace"}).status, 0);
    QCOMPARE(PlayerName(ada), QString()); // the running server refuses the key at once
    QVERIFY(Command({"admin", "list-runs", "Ada Lovelace"}).out.contains("barred or deleted"));
    TestPlayer other;
    // Barring holds the name, so a new key gets 409 until free-name lets go of it, and then 201.
    QCOMPARE(Register(other, "Ada Lovelace"), 409);
    QCOMPARE(Command({"admin", "free-name", "Ada Lovelace"}).status, 0);
    QCOMPARE(Register(other, "Ada Lovelace"), 201);

    // Refusals: what is not there, and what is no command.
    const struct {
        QStringList words;
        int status;
        const char *says;
    } refused[] = {
        {{"admin", "list-runs", "Nobody"}, 1, "no player has the name Nobody"},
        {{"admin", "remove-run", "0123456789abcdef0123456789abcdef"}, 1, "there is no run"},
        {{"admin", "bar", "Nobody"}, 1, "no live player"},
        {{"admin", "free-name", "Ada Lovelace"}, 1, "belongs to a live player"},
        {{"admin", "free-name", "Nobody"}, 1, "no player has or had"},
        {{"admin", "ban", "Ada Lovelace"}, 2, "unknown admin command ban"},
        {{"admin", "bar"}, 2, "admin takes"},
        {{"admin"}, 2, "admin takes"},
        {{"frobnicate"}, 2, "unknown command frobnicate"},
    };
    for (const auto &[words, status, says] : refused) {
        const Outcome outcome = Command(words);
        QVERIFY2(outcome.status == status && outcome.err.contains(says),
                 qPrintable(words.join(' ') + ": " + outcome.err));
        // Refusals go to the error output alone, so a script reading the normal output never takes
        // a message for a result.
        QCOMPARE(outcome.out, QString());
    }
}

QTEST_GUILESS_MAIN(CommandsTest)
#include "tst_server_commands.moc"
