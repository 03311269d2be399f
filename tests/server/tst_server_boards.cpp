/*
 * Checks the boards from the bare window arithmetic up to the finished HTML page: which runs
 * count, in what order, in which day or week, how the list is cut into pages and which requests
 * are refused. BoardRun puts a run into the harness's database at a chosen moment by moving the
 * test clock, and the tests read the boards back through the API with Entries and Names. The clock
 * is put back after each run, so runs can be added in any order of their end times.
 */
#include "ServerTestSupport.h"
#include "api/Boards.h"
#include "page/BoardPage.h"
#include "store/Store.h"

#include <QDateTime>
#include <QJsonArray>
#include <QTest>
#include <QTimeZone>

// The boards: who is on them, in which order, over which span of time, page by page.
class BoardsTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void initTestCase();
    void windows_data();
    void windows();
    void orderAndTies();
    void weekAndDayEdges();
    void deletedPlayerLeaves();
    void paging();
    void badQueries_data();
    void badQueries();
    void replayDownload();
    void page();
    void pageEscapes();

  private:
    // Started once in initTestCase; each test puts its own harness on it.
    TestBackend backend_;
};

namespace {

// Milliseconds since 1970 for an ISO time; the texts used here end in Z, which makes them UTC.
// Times before 1970 come out negative.
std::int64_t Utc(const char *text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs).toMSecsSinceEpoch();
}

// A run on the board for `player`, ended at `endedMs`, as a verifier would leave it.
std::string BoardRun(ApiHarness &server, const TestPlayer &player, int seconds, int objects,
                     std::int64_t endedMs) {
    Store store(*server.database, server.clock.clock());
    const std::int64_t before = server.clock.Now();
    // The submission carries no end time, so the store's clock has to stand at the wanted moment
    // while the run is submitted. A run added without this would count as ended now.
    server.clock.Set(endedMs);
    Store::Submission submission;
    submission.player = player.Key();
    submission.seconds = seconds;
    submission.objects = objects;
    // Key and end time together keep the replays, and so their hashes, apart. Two runs of one
    // player at the same millisecond would share a replay and could not be told apart as separate
    // runs.
    const std::string replay = "replay of " + player.Key() + std::to_string(endedMs);
    submission.replaySha256 = crypto::Sha256Hex(replay);
    submission.replay = QByteArray::fromStdString(replay);
    const std::string id = store.Submit(submission).first.id;
    // The claimed job must be the run just submitted, so nothing else may wait in the queue when
    // this helper is called.
    const auto job = store.Claim(60000);
    if (!job || job->runId != id || !store.Finish(*job, {run_state::board, "", false}, 0))
        qFatal("the run did not reach the board");
    // Callers work out times from server.clock.Now() between calls, which holds only if the clock
    // is back where it was.
    server.clock.Set(before);
    return id;
}

// An answer other than 200 only warns and leads to an empty list, so the comparison in the test
// fails with the cause printed above it.
QJsonArray Entries(ApiHarness &server, const std::string &target) {
    const ApiResponse response = server.Get(target);
    if (response.status != 200)
        qWarning("%s: %d %s", target.c_str(), response.status, response.body.c_str());
    return JsonOf(response).value("entries").toArray();
}

QStringList Names(const QJsonArray &entries) {
    QStringList names;
    for (const auto &entry : entries)
        names << entry.toObject().value("name").toString();
    return names;
}

} // namespace

void BoardsTest::initTestCase() {
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
    qInfo("backend: %s", qPrintable(backend_.Name()));
}

void BoardsTest::windows_data() {
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("dayFrom");
    QTest::addColumn<QString>("weekFrom");

    // The start belongs to the window: at this millisecond both the day and the week have just
    // begun.
    QTest::newRow("Monday's first millisecond") << "2027-01-04T00:00:00.000Z"
                                                << "2027-01-04T00:00:00.000Z"
                                                << "2027-01-04T00:00:00.000Z";
    // One millisecond earlier the week is still the old one, begun six days before on Monday, 28
    // December.
    QTest::newRow("Sunday's last millisecond") << "2027-01-03T23:59:59.999Z"
                                               << "2027-01-03T00:00:00.000Z"
                                               << "2026-12-28T00:00:00.000Z";
    QTest::newRow("midweek") << "2027-01-06T12:30:00.000Z"
                             << "2027-01-06T00:00:00.000Z"
                             << "2027-01-04T00:00:00.000Z";
    // 1 January 2027 is a Friday, so its week starts in the old year; weeks are not cut at New
    // Year.
    QTest::newRow("a week across the year") << "2027-01-01T00:00:00.000Z"
                                            << "2027-01-01T00:00:00.000Z"
                                            << "2026-12-28T00:00:00.000Z";
    // 29 February 2028 is a Tuesday, one day into its week.
    QTest::newRow("leap day") << "2028-02-29T23:00:00.000Z"
                              << "2028-02-29T00:00:00.000Z"
                              << "2028-02-28T00:00:00.000Z";
    // An hour before 1970 is -3600000 ms. Dividing by 86400000 rounds toward zero in C++ and would
    // give 1 January 1970 as the day; the start has to be rounded down, to -86400000.
    QTest::newRow("before 1970") << "1969-12-31T23:00:00.000Z"
                                 << "1969-12-31T00:00:00.000Z"
                                 << "1969-12-29T00:00:00.000Z";
}

void BoardsTest::windows() {
    QFETCH(QString, now);
    QFETCH(QString, dayFrom);
    QFETCH(QString, weekFrom);
    const std::int64_t at = Utc(qPrintable(now));
    const BoardWindow day = WindowOf(BoardKind::Day, at), week = WindowOf(BoardKind::Week, at);
    QCOMPARE(day.fromMs, Utc(qPrintable(dayFrom)));
    QCOMPARE(day.toMs, day.fromMs + 24LL * 3600 * 1000);
    QCOMPARE(week.fromMs, Utc(qPrintable(weekFrom)));
    QCOMPARE(week.toMs, week.fromMs + 7 * 24LL * 3600 * 1000);
    // Windows are half open: the start is inside, the end is the first millisecond of the next
    // one.
    QVERIFY(day.fromMs <= at && at < day.toMs && week.fromMs <= at && at < week.toMs);
}

void BoardsTest::orderAndTies() {
    ApiHarness server(backend_);
    TestPlayer ada, bob, cy, dee;
    QVERIFY(server.Register(ada, "Ada") && server.Register(bob, "Bob") &&
            server.Register(cy, "Cy") && server.Register(dee, "Dee"));
    // An hour back, so that the ends below, up to five seconds later, all lie in the past.
    const std::int64_t t = server.clock.Now() - 3600 * 1000;
    BoardRun(server, ada, 30, 8, t + 1000);
    BoardRun(server, ada, 45, 11, t + 2000); // Ada's best
    BoardRun(server, bob, 45, 11, t + 1500); // as long as Ada's, ended earlier: before her
    const std::string cysFirst = BoardRun(server, cy, 20, 6, t + 3000);
    BoardRun(server, cy, 20, 6, t + 4000); // the same again later: the first one counts
    BoardRun(server, dee, 60, 14, t + 5000);
    // A run that is not on the board does not count, however long.
    {
        Store store(*server.database, server.clock.clock());
        Store::Submission refused{ada.Key(), std::nullopt,           500,
                                  99,        crypto::Sha256Hex("x"), QByteArray("x")};
        // At 500 s this run would lead the board if refused runs counted, and Ada would stand
        // before Dee.
        store.Submit(refused);
        const auto job = store.Claim(60000);
        QVERIFY(job && store.Finish(*job, {run_state::refused, "god mode", false}, 0));
    }
    const QJsonArray entries = Entries(server, "/v1/boards/all");
    // One entry for each player, by the best run: Dee with 60 s, then Bob and Ada with 45 s each,
    // Bob's having ended half a second earlier, then Cy with 20 s.
    QCOMPARE(Names(entries), QStringList({"Dee", "Bob", "Ada", "Cy"}));
    for (int i = 0; i < entries.size(); ++i)
        QCOMPARE(entries[i].toObject().value("rank").toInt(), i + 1);
    // Seconds, objects and date must all come from the same run, her 45 s one, and not be mixed
    // with the 30 s one.
    const QJsonObject ada0 = entries[2].toObject();
    QCOMPARE(ada0.value("seconds").toInt(), 45);
    QCOMPARE(ada0.value("objects").toInt(), 11);
    QCOMPARE(ada0.value("date").toString(),
             QDateTime::fromMSecsSinceEpoch(t + 2000, QTimeZone::utc())
                 .toString("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    // Cy's two runs tie in seconds and objects, so only the replay link tells which of them was
    // chosen.
    QCOMPARE(entries[3].toObject().value("replay").toString(),
             QString::fromStdString("/v1/replays/" + cysFirst));
}

void BoardsTest::weekAndDayEdges() {
    ApiHarness server(backend_);
    TestPlayer sunday, monday, today;
    QVERIFY(server.Register(sunday, "Sunday") && server.Register(monday, "Monday") &&
            server.Register(today, "Today"));
    // These two runs lie one millisecond apart, on either side of the change from one week to the
    // next.
    BoardRun(server, sunday, 90, 20, Utc("2027-01-03T23:59:59.999Z"));
    BoardRun(server, monday, 50, 12, Utc("2027-01-04T00:00:00.000Z"));
    BoardRun(server, today, 40, 10, Utc("2027-01-05T00:00:00.000Z"));

    // The week began on Monday the 4th and the day on the 5th, so Sunday's run is left to the full
    // board alone.
    server.clock.Set(Utc("2027-01-05T10:00:00.000Z")); // a Tuesday
    QCOMPARE(Names(Entries(server, "/v1/boards/all")), QStringList({"Sunday", "Monday", "Today"}));
    QCOMPARE(Names(Entries(server, "/v1/boards/week")), QStringList({"Monday", "Today"}));
    QCOMPARE(Names(Entries(server, "/v1/boards/day")), QStringList({"Today"}));

    // The run that ended at midnight on the 5th now lies one millisecond ahead, exactly at the
    // day's end. It must be missing, which shows that the end is not part of the window.
    server.clock.Set(Utc("2027-01-04T23:59:59.999Z")); // Monday's last moment
    QCOMPARE(Names(Entries(server, "/v1/boards/day")), QStringList({"Monday"}));

    // Midnight on the 11th is the end of the old week and the start of the new one, which has no
    // runs yet.
    server.clock.Set(Utc("2027-01-11T00:00:00.000Z")); // the next week
    QCOMPARE(Names(Entries(server, "/v1/boards/week")), QStringList());
    QCOMPARE(Names(Entries(server, "/v1/boards/day")), QStringList());
}

void BoardsTest::deletedPlayerLeaves() {
    ApiHarness server(backend_);
    TestPlayer stays, leaves;
    QVERIFY(server.Register(stays, "Stays") && server.Register(leaves, "Leaves"));
    // Both runs end within the last two seconds, so the day board holds them only if the harness's
    // clock stands at least that far into a UTC day.
    BoardRun(server, stays, 10, 4, server.clock.Now() - 2000);
    const std::string gone = BoardRun(server, leaves, 99, 21, server.clock.Now() - 1000);
    QCOMPARE(Names(Entries(server, "/v1/boards/day")), QStringList({"Leaves", "Stays"}));
    QCOMPARE(server.Call(leaves, "DELETE", "/v1/players/me").status, 200);
    QCOMPARE(Names(Entries(server, "/v1/boards/day")), QStringList({"Stays"}));
    QCOMPARE(Names(Entries(server, "/v1/boards/all")), QStringList({"Stays"}));
    // The replay goes with its player; knowing the id does not bring it back.
    QCOMPARE(server.Get("/v1/replays/" + gone).status, 404);
}

void BoardsTest::paging() {
    ApiHarness server(backend_);
    // Two full pages and one entry more: the least that gives a first, a full middle and a partly
    // filled last page.
    const int players = 2 * boardPageSize + 1;
    for (int i = 0; i < players; ++i) {
        TestPlayer player;
        QVERIFY(server.Register(player, QString("Player %1").arg(i)));
        // Seconds fall by one from player to player, so there are no ties and Player i must hold
        // rank i + 1.
        BoardRun(server, player, 1000 - i, 5, server.clock.Now() - 1000);
    }
    const QJsonObject first = JsonOf(server.Get("/v1/boards/all"));
    QCOMPARE(first.value("entries").toArray().size(), boardPageSize);
    QCOMPARE(first.value("more").toBool(), true);
    QCOMPARE(first.value("next").toString(), QString("/v1/boards/all?page=2"));
    const QJsonObject third = JsonOf(server.Get("/v1/boards/all?page=3"));
    const QJsonArray last = third.value("entries").toArray();
    QCOMPARE(last.size(), 1);
    QCOMPARE(last[0].toObject().value("rank").toInt(), players);
    QCOMPARE(last[0].toObject().value("name").toString(), QString("Player %1").arg(players - 1));
    QCOMPARE(third.value("more").toBool(), false);
    // On the last page the link is left out, not sent empty, so a client can go by its presence.
    QVERIFY(!third.contains("next"));
    const QJsonArray second =
        JsonOf(server.Get("/v1/boards/all?page=2")).value("entries").toArray();
    // Ranks run on across pages; they do not start again at 1.
    QCOMPARE(second[0].toObject().value("rank").toInt(), boardPageSize + 1);
    // A page past the end has no entries, but the number itself is within what is accepted.
    QCOMPARE(JsonOf(server.Get("/v1/boards/all?page=4")).value("entries").toArray().size(), 0);
}

void BoardsTest::badQueries_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("status");
    // Pages count from 1, so 0 is refused and not taken as the first page.
    QTest::newRow("page 0") << "/v1/boards/all?page=0" << 400;
    QTest::newRow("negative page") << "/v1/boards/day?page=-1" << 400;
    QTest::newRow("page not a number") << "/v1/boards/week?page=two" << 400;
    QTest::newRow("page beyond any") << "/v1/boards/all?page=100001" << 400;
    // A repeated parameter is refused, so neither of the two values silently wins.
    QTest::newRow("page twice") << "/v1/boards/all?page=1&page=2" << 400;
    // Unknown parameters are errors too: a client that asks for a limit learns that it has no
    // effect.
    QTest::newRow("unknown parameter") << "/v1/boards/all?limit=5000" << 400;
    QTest::newRow("no value") << "/v1/boards/all?page" << 400;
    QTest::newRow("unknown board") << "/v1/boards/year" << 404;
    QTest::newRow("unknown path") << "/v1/nothing" << 404;
    QTest::newRow("page of the page") << "/?page=x" << 400;
    // %70 is p and %32 is 2, so this reads page=2. Names and values have to be decoded before they
    // are checked, and a page without entries still answers 200.
    QTest::newRow("good page, encoded") << "/v1/boards/all?%70age=%32" << 200;
}

void BoardsTest::badQueries() {
    QFETCH(QString, target);
    QFETCH(int, status);
    ApiHarness server(backend_);
    const ApiResponse response = server.Get(target.toStdString());
    QCOMPARE(response.status, status);
    // A refusal must also carry an error code in its body, not just the status.
    if (status != 200) QVERIFY(!ErrorCode(response).isEmpty());
}

void BoardsTest::replayDownload() {
    ApiHarness server(backend_);
    TestPlayer player;
    QVERIFY(server.Register(player, "Replayer"));
    const std::string id = BoardRun(server, player, 12, 5, server.clock.Now() - 1000);
    const ApiResponse replay = server.Get("/v1/replays/" + id);
    QCOMPARE(replay.status, 200);
    QCOMPARE(replay.contentType, std::string("application/x-morvane-replay"));
    // BoardRun put the clock back, so Now() - 1000 is again the end time that went into the
    // replay's text. The body must match it byte for byte.
    QCOMPARE(replay.body, "replay of " + player.Key() + std::to_string(server.clock.Now() - 1000));
    // First an id of the right form that names no run, then a path that is no id; both give 404.
    QCOMPARE(server.Get("/v1/replays/" + std::string(32, '0')).status, 404);
    QCOMPARE(server.Get("/v1/replays/../../etc").status, 404);
}

void BoardsTest::page() {
    ApiHarness server(backend_);
    TestPlayer player;
    // The name carries an apostrophe, an ampersand and a letter outside ASCII, so one row tests
    // both escaping and UTF-8.
    QVERIFY(server.Register(player, "Zoë O'Neil & Co"));
    BoardRun(server, player, 33, 9, server.clock.Now() - 1000);
    const ApiResponse page = server.Get("/");
    QCOMPARE(page.status, 200);
    QCOMPARE(page.contentType, std::string("text/html; charset=utf-8"));
    const QString html = QString::fromStdString(page.body);
    QVERIFY(html.contains("<table>"));
    // The apostrophe and the ampersand become entities, while the ë goes out as it is in UTF-8.
    QVERIFY2(html.contains("<td>Zoë O&#39;Neil &amp; Co</td>"), qPrintable(html));
    QVERIFY(html.contains("<td class=\"n\">33</td>"));
}

void BoardsTest::pageEscapes() {
    // The renderer is called directly, so the row can hold text that need not pass as a player's
    // name or a replay path.
    BoardPageData data;
    // The %2 looks like a QString::arg placeholder. If names were put in and further arg calls
    // followed, it would be replaced; it has to come out unchanged.
    data.rows.push_back({1, "<script>alert(\"%2\")</script>", 5, 3, "2027-01-01T00:00:00Z",
                         "/v1/replays/\"onload=x"});
    const QString html = QString::fromStdString(RenderBoardPage(data));
    // This also requires that the page has no plain script tag of its own.
    QVERIFY(!html.contains("<script>"));
    QVERIFY2(html.contains("&lt;script&gt;alert(&quot;%2&quot;)&lt;/script&gt;"), qPrintable(html));
    // The quote inside the address must be escaped, or it would end the href and let onload become
    // an attribute.
    QVERIFY(html.contains("href=\"/v1/replays/&quot;onload=x\""));
}

QTEST_GUILESS_MAIN(BoardsTest)
#include "tst_server_boards.moc"
