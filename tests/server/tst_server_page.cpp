// The world table's page: names escaped wherever they appear, the language the browser asks
// for, the links between pages of a board, and the routes that serve it.
#include "ServerTestSupport.h"
#include "page/BoardPage.h"
#include "page/PlayerPage.h"
#include "store/Store.h"

#include <QRegularExpression>
#include <QTest>
#include <future>
#include <vector>

// All slots but routes() fill a data struct by hand and render it directly, so they need neither a
// server nor stored players.
class PageTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void hostileNames_data();
    void hostileNames();
    void languageChosen_data();
    void languageChosen();
    void pagingLinks_data();
    void pagingLinks();
    void emptyBoard();
    void playerRuns();
    void concurrentLanguages();
    void routes();

  private:
    // Started inside routes(), the one slot that uses it, rather than before the whole class.
    TestBackend backend_;
};

namespace {

// Has the length of a real player key, 64 characters. hostileNames() looks for it in the link to
// the player's page.
const std::string someKey(64, 'c');

// The fourth value drops as the rank grows: 39 for rank 1, 38 for rank 2. Ranks past 40 make it
// negative, which does no harm in pagingLinks(), where only the rank cell and the links are read.
BoardPageData::Row Row(int rank, const QString &name) {
    return {
        rank, name, someKey, 40 - rank, 7, 1798804800000, "/v1/replays/" + std::string(32, '1')};
}

QString Board(const BoardPageData &data, const QString &language = "en") {
    return QString::fromStdString(RenderBoardPage(data, ThePageLanguages().Named(language)));
}

// What lies between the first `open` and the `close` after it.
QString Between(const QString &html, const QString &open, const QString &close) {
    // Gives an empty string when either marker is missing, so a comparison with expected text then
    // fails cleanly. The closing marker is sought only after the opening one: in "<h2>Ada</h2>"
    // the start is 0, the end is 7, and mid(4, 3) yields "Ada".
    const qsizetype start = html.indexOf(open);
    if (start < 0) return {};
    const qsizetype end = html.indexOf(close, start + open.size());
    return end < 0 ? QString() : html.mid(start + open.size(), end - start - open.size());
}

} // namespace

void PageTest::hostileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("apostrophe and ampersand") << "Zoë O'Neil & Co"
                                              << "Zoë O&#39;Neil &amp; Co";
    QTest::newRow("markup") << "<b>x</b>"
                            << "&lt;b&gt;x&lt;/b&gt;";
    // The double quote would end an attribute's value and let the rest be read as a new attribute;
    // the next row tries the same with a single quote.
    QTest::newRow("attribute breakout") << "\" onmouseover=\"x"
                                        << "&quot; onmouseover=&quot;x";
    QTest::newRow("single-quoted breakout") << "' onload='x"
                                            << "&#39; onload=&#39;x";
    // Nothing here needs escaping, so the text must come out unchanged. It would be altered if a
    // name already put into a template were scanned again for %1 by a later arg().
    QTest::newRow("placeholders") << "%1 %2 %n"
                                  << "%1 %2 %n";
    QTest::newRow("all at once") << "' & \" <"
                                 << "&#39; &amp; &quot; &lt;";
}

void PageTest::hostileNames() {
    QFETCH(QString, name);
    QFETCH(QString, escaped);
    BoardPageData board;
    board.rows = {Row(1, name), Row(2, "Other")};
    const QString boardHtml = Board(board);
    // The row: the link's text, and the next row's name untouched by any placeholder.
    QVERIFY2(boardHtml.contains(QStringLiteral("\">%1</a></td>").arg(escaped)),
             qPrintable(boardHtml));
    QVERIFY(boardHtml.contains("\">Other</a></td>"));
    QVERIFY(boardHtml.contains("<a href=\"/players/" + QString::fromStdString(someKey) + "\">"));

    // The runs are needed because a page without any draws no chart, and the chart's label is one
    // more place where the name appears.
    PlayerPageData player;
    player.name = name;
    player.runs = {{"board", "", 30, 5, 1798804800000, "/v1/replays/x"},
                   {"refused", "the seed is not the ticket's", 12, 2, 1798800000000, ""}};
    const QString page =
        QString::fromStdString(RenderPlayerPage(player, ThePageLanguages().English()));
    // Between() takes the first title, that of the document. The chart has a title element too,
    // which is why it is looked for inside the svg part below.
    QCOMPARE(Between(page, "<title>", "</title>"), escaped + " · Morvane");
    QCOMPARE(Between(page, "<h2>", "</h2>"), escaped);
    const QString svg = Between(page, "<svg", "</svg>");
    // Here the name stands inside an attribute, and the apostrophe of the sentence around it is
    // escaped as well, not only those in the name.
    QVERIFY2(svg.contains("aria-label=\"Seconds of " + escaped + "&#39;s runs over time\""),
             qPrintable(svg));
    QCOMPARE(Between(svg, "<title>", "</title>"),
             "Seconds of " + escaped + "&#39;s runs over time");

    // Nowhere does the name appear as written when it holds markup or quotes.
    for (const QString &html : {boardHtml, page}) {
        // In the "placeholders" row both forms are equal and the name rightly appears, so the
        // check is left out there.
        if (name != escaped) QVERIFY2(!html.contains(name), qPrintable(html));
        // Neither page uses a b element of its own, so one found here could only have come from
        // the name.
        QVERIFY(!html.contains("<b>"));
    }
}

// "header" is the raw Accept-Language value; "language" is the code expected both from Code() and
// in the page's lang attribute.
void PageTest::languageChosen_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("weekTab"); // as the page shows it
    QTest::newRow("none") << QByteArray() << "en"
                          << "This week";
    QTest::newRow("German") << QByteArray("de") << "de"
                            << "Diese Woche";
    // An entry without q counts as 1, and de-CH is served by plain German, so the first entry
    // already wins.
    QTest::newRow("region and q") << QByteArray("de-CH, de;q=0.9, en;q=0.5") << "de"
                                  << "Diese Woche";
    QTest::newRow("highest q wins") << QByteArray("fr;q=0.5, it;q=0.8") << "it"
                                    << "Questa settimana";
    // English is also the fallback. Polish stands behind it to show that English is matched in its
    // own right: were it skipped as unknown, pl at 0.8 would be chosen.
    QTest::newRow("English first") << QByteArray("en-GB,en;q=0.9,pl;q=0.8") << "en"
                                   << "This week";
    QTest::newRow("equal q: first named") << QByteArray("es, fr") << "es"
                                          << "Esta semana";
    QTest::newRow("unknown, then Polish") << QByteArray("ja, pl;q=0.1") << "pl"
                                          << "Ten tydzień";
    QTest::newRow("Brazil") << QByteArray("pt-BR") << "pt-BR"
                            << "Esta semana";
    QTest::newRow("Portugal reads Brazilian") << QByteArray("pt-PT;q=0.7") << "pt-BR"
                                              << "Esta semana";
    QTest::newRow("upper case") << QByteArray("FR-fr") << "fr"
                                << "Cette semaine";
    // German is the only language named, yet q=0 rules it out and the fallback is used.
    QTest::newRow("q=0 is a refusal") << QByteArray("de;q=0") << "en"
                                      << "This week";
    QTest::newRow("any") << QByteArray("*") << "en"
                         << "This week";
    // A q outside 0 to 1 drops its whole entry instead of being cut to 1, so French wins with just
    // 0.2.
    QTest::newRow("q beyond 1 ignored") << QByteArray("de;q=2, fr;q=0.2") << "fr"
                                        << "Cette semaine";
    QTest::newRow("q not a number") << QByteArray("de;q=x, it;q=0.1") << "it"
                                    << "Questa settimana";
    QTest::newRow("debris") << QByteArray(";;, ,;q=,=") << "en"
                            << "This week";
    // After 8000 commas comes a perfectly good "de", but English is expected: a header this long
    // must not be honoured to its end.
    QTest::newRow("long header") << QByteArray(8000, ',') + "de"
                                 << "en"
                                 << "This week";
}

void PageTest::languageChosen() {
    QFETCH(QByteArray, header);
    QFETCH(QString, language);
    QFETCH(QString, weekTab);
    const PageLanguage &chosen = ThePageLanguages().Choose(header.toStdString());
    QCOMPARE(chosen.Code(), language);
    BoardPageData data;
    // Makes the week tab the current one, so that its link carries the aria-current attribute
    // looked for below along with the translated label.
    data.board = PageTab::Week;
    const QString html = QString::fromStdString(RenderBoardPage(data, chosen));
    QVERIFY(html.contains("<html lang=\"" + language + "\">"));
    QVERIFY2(html.contains("<a href=\"/week\" aria-current=\"page\">" + weekTab + "</a>"),
             qPrintable(html));
}

void PageTest::pagingLinks_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("more");
    QTest::addColumn<QString>("previous"); // empty: no such link
    QTest::addColumn<QString>("next");
    QTest::newRow("only page") << 1 << false << QString() << QString();
    QTest::newRow("first of three") << 1 << true << QString() << "/day?page=2";
    // The first page is addressed without a number: back from page 2 leads to /day, not to
    // /day?page=1.
    QTest::newRow("middle") << 2 << true << "/day"
                            << "/day?page=3";
    QTest::newRow("last") << 3 << false << "/day?page=2" << QString();
}

void PageTest::pagingLinks() {
    QFETCH(int, page);
    QFETCH(bool, more);
    QFETCH(QString, previous);
    QFETCH(QString, next);
    BoardPageData data;
    data.board = PageTab::Day;
    data.page = page;
    data.hasNext = more;
    // Ranks go on as if each earlier page held 100 rows: page 3 gets 201, 202 and 203. Three rows
    // are enough, because the link to the next page follows hasNext and not the number of rows.
    for (int rank = 1; rank <= 3; ++rank)
        data.rows.push_back(Row((page - 1) * 100 + rank, "P"));
    const QString html = Board(data);
    const auto link = [&](const char *rel) {
        // The pattern fixes the order of the attributes, rel before href, so a change of that
        // order in the page shows up here as a missing link. No match gives a null string, which
        // compares equal to the empty one in the rows.
        const QRegularExpression pattern(
            QStringLiteral("<a rel=\"%1\" href=\"([^\"]*)\">").arg(rel));
        const auto match = pattern.match(html);
        return match.hasMatch() ? match.captured(1) : QString();
    };
    QCOMPARE(link("prev"), previous);
    QCOMPARE(link("next"), next);
    // The block of links is left out altogether when it would hold neither link, as on the only
    // page of a board.
    QCOMPARE(html.contains("<nav class=\"pages\">"), page > 1 || more);
    QVERIFY(html.contains(QStringLiteral("<td class=\"n\">%1</td>").arg((page - 1) * 100 + 1)));
}

void PageTest::emptyBoard() {
    BoardPageData data;
    const QString first = Board(data, "fr");
    QVERIFY(first.contains("<table>"));
    QVERIFY(first.contains("Aucune partie dans ce classement pour l’instant."));
    QVERIFY(!first.contains("<nav class=\"pages\">"));
    // A page past the end has a different text from a board without runs, and still offers the way
    // back, here to page 3.
    data.page = 4;
    const QString beyond = Board(data);
    QVERIFY(beyond.contains("This page of the board is empty."));
    QVERIFY(beyond.contains("<a rel=\"prev\" href=\"/?page=3\">"));
}

void PageTest::playerRuns() {
    // One run in each of four states. The longest, 90 seconds, is a refused one, so that it can be
    // told apart from the best result.
    PlayerPageData data;
    data.name = "Runner";
    data.runs = {
        {"board", "", 44, 10, 1798804800000, "/v1/replays/aa"},
        {"refused", "the replay's seed is not the ticket's <seed>", 90, 20, 1798801200000, ""},
        {"offline", "", 20, 4, 1798797600000, ""},
        {"queued", "", 31, 6, 1798794000000, ""}};
    const QString html =
        QString::fromStdString(RenderPlayerPage(data, ThePageLanguages().Named("de")));
    // All four runs are counted, but the best is 44 and not 90, since the 90-second run was
    // refused.
    QVERIFY(html.contains("Runden: 4 · Bestwert auf den Ranglisten: 44 s"));
    QVERIFY(html.contains("Geprüft, auf den Ranglisten"));
    // The state is translated while the reason stays as it was stored; the reason is escaped like
    // a name, both its quotes and its <seed>.
    QVERIFY2(html.contains("Abgelehnt<br><small>the replay&#39;s seed is not the ticket&#39;s "
                           "&lt;seed&gt;</small>"),
             qPrintable(html));
    QVERIFY(html.contains("Wartet auf die Prüfung"));
    // Only the run on the boards can be downloaded.
    QCOMPARE(html.count("download>"), 1);
    QVERIFY(html.contains(
        "<a href=\"/v1/replays/aa\" type=\"application/x-morvane-replay\" download>"));
    // The line joins the verified runs only; every run is a dot, the others hollow.
    const QString svg = Between(html, "<svg", "</svg>");
    // Traced with the runs above: four dots, of which the refused and the queued run are hollow.
    // That leaves "board" and "offline" as verified, hence a line of two points.
    QCOMPARE(svg.count("<circle"), 4);
    QCOMPARE(svg.count("class=\"dot unverified\""), 2);
    const QString line = Between(svg, "<polyline class=\"line\" points=\"", "\"");
    // The points are separated by single spaces and hold none themselves, so the number of pieces
    // is the number of points.
    QCOMPARE(line.split(' ').size(), 2);
    // 90 seconds, the most, sits at the top of an axis that ends at 100.
    QVERIFY(svg.contains(">100</text>"));

    data.runs.clear();
    const QString none =
        QString::fromStdString(RenderPlayerPage(data, ThePageLanguages().English()));
    QVERIFY(!none.contains("<svg"));
    QVERIFY(none.contains("No runs yet."));
    QVERIFY(none.contains("Runs: 0"));
    // Without runs the best result is left out rather than given as 0.
    QVERIFY(!none.contains("Best on the boards"));
}

void PageTest::concurrentLanguages() {
    // One catalogue per language, read by every thread of the server at once.
    BoardPageData data;
    data.rows = {Row(1, "A"), Row(2, "B")};
    const QStringList codes = {"de", "fr", "es", "it", "pl", "pt_BR", "en"};
    // Rendered one after another before any thread starts; these are the pages that the threads
    // must reproduce exactly.
    std::vector<QString> alone;
    for (const QString &code : codes)
        alone.push_back(Board(data, code));
    std::vector<std::future<bool>> threads;
    // The launch policy matters: without std::launch::async the work could be deferred and run in
    // this thread. Each thread starts at another language, (i + t) % 7, so thread 0 begins with de
    // while thread 1 begins with fr. t is captured by value because the loop goes on changing it.
    for (int t = 0; t < 8; ++t)
        threads.push_back(std::async(std::launch::async, [&, t] {
            for (int i = 0; i < 200; ++i) {
                const int which = (i + t) % int(codes.size());
                if (Board(data, codes[which]) != alone[std::size_t(which)]) return false;
            }
            return true;
        }));
    // get() waits for its thread. If a check fails and the slot returns early, the futures left
    // over wait in their destructors, so the threads cannot outlive the data they read by
    // reference.
    for (auto &thread : threads)
        QVERIFY(thread.get());
}

void PageTest::routes() {
    QString error;
    QVERIFY2(backend_.Start(error), qPrintable(error));
    ApiHarness server(backend_);
    TestPlayer player;
    QVERIFY(server.Register(player, "Zoë O'Neil & Co"));

    // The last field is the language header. Polish has the higher q, so the page and its
    // Content-Language must both say pl.
    ApiRequest request{"GET", "/players/" + player.Key(), {}, {}, "pl;q=0.9, de;q=0.4"};
    const ApiResponse page = server.api->Handle(request);
    QCOMPARE(page.status, 200);
    QCOMPARE(page.contentType, std::string("text/html; charset=utf-8"));
    const QString html = QString::fromStdString(page.body);
    QVERIFY2(html.contains("<h2>Zoë O&#39;Neil &amp; Co</h2>"), qPrintable(html));
    QVERIFY(html.contains("<html lang=\"pl\">"));
    // Compares names exactly, case included, and gives an empty string for an absent header, which
    // then fails the checks below.
    const auto header = [](const ApiResponse &response, const std::string &name) {
        for (const auto &[key, value] : response.headers)
            if (key == name) return value;
        return std::string();
    };
    // One address answers in several languages and may be cached for a while, so caches must be
    // told to keep the languages apart.
    QCOMPARE(header(page, "Vary"), std::string("Accept-Language"));
    QCOMPARE(header(page, "Content-Language"), std::string("pl"));
    QVERIFY(header(page, "Cache-Control").find("max-age=") != std::string::npos);

    struct Case {
        std::string target;
        int status;
    };
    // A page far past the end is still a valid, empty page: 200. A page number of 0, one that is
    // no number, or an unknown parameter is the caller's error: 400. An unknown player, a
    // malformed key and an unknown board are all 404.
    for (const Case &c : std::vector<Case>{{"/", 200},
                                           {"/week?page=2", 200},
                                           {"/day?page=100000", 200},
                                           {"/day?page=0", 400},
                                           {"/week?page=x", 400},
                                           {"/week?sort=name", 400},
                                           {"/players/" + std::string(64, '0'), 404},
                                           {"/players/<script>", 404},
                                           {"/players/" + player.Key() + "?x=1", 400},
                                           {"/month", 404}}) {
        const ApiResponse response = server.Get(c.target);
        QVERIFY2(response.status == c.status,
                 qPrintable(QString::fromStdString(c.target + " answered " +
                                                   std::to_string(response.status))));
    }
    // A deleted player's page goes with them.
    QCOMPARE(server.Call(player, "DELETE", "/v1/players/me").status, 200);
    QCOMPARE(server.Get("/players/" + player.Key()).status, 404);
}

QTEST_GUILESS_MAIN(PageTest)
#include "tst_server_page.moc"
