/*
 * Wraps a page's own part in the document the pages share. PageDocument appends head, style,
 * heading, tabs, the given part and the footer in reading order, taking its fixed texts from the
 * given language and escaping them after translation. TabPath gives the tabs their links, while
 * TimeElement is for the code that builds the inner part before PageDocument is called. The only
 * shared data is the constant style sheet, whose class names the page parts must use.
 */
#include "PageFrame.h"

#include "Html.h"

#include <QDateTime>
#include <QTimeZone>
#include <array>
#include <utility>

namespace {

// No script anywhere, and no outside file: the page is whole in one answer.
const char *const style =
    R"(:root{color-scheme:light dark;--bg:#fbfaf7;--fg:#1c1d1f;--muted:#5b6067;
--line:#dad6cd;--accent:#0a58a8;--on-accent:#fff;--row:#f2f0ea;--tab:#e7e3da}
@media (prefers-color-scheme:dark){:root{--bg:#141619;--fg:#e7e5e1;--muted:#a3a8ae;--line:#343a40;
--accent:#80b7ff;--on-accent:#0d1116;--row:#1c1f23;--tab:#252a30}}
*{box-sizing:border-box}
body{margin:0;background:var(--bg);color:var(--fg);font:16px/1.45 system-ui,"DejaVu Sans",sans-serif}
header,main,footer{max-width:62rem;margin:0 auto;padding:0 1rem}
h1{font-size:1.45rem;margin:1rem 0 .6rem}h1 a{color:inherit;text-decoration:none}
h2{font-size:1.2rem;margin:1.2rem 0 .2rem;overflow-wrap:anywhere}
a{color:var(--accent)}
.tabs{display:flex;flex-wrap:wrap;gap:.3rem;border-bottom:2px solid var(--accent)}
.tabs a{padding:.45rem .9rem;border-radius:.45rem .45rem 0 0;background:var(--tab);
text-decoration:none;color:var(--fg)}
.tabs a[aria-current]{background:var(--accent);color:var(--on-accent);font-weight:600}
.note{color:var(--muted);margin:.2rem 0 0}
table{width:100%;border-collapse:collapse;margin:.8rem 0;font-variant-numeric:tabular-nums}
th,td{padding:.4rem .5rem;text-align:left;border-bottom:1px solid var(--line);vertical-align:top}
th{font-size:.9em;color:var(--muted);font-weight:600}
tbody tr:nth-child(even){background:var(--row)}
.n{text-align:right}.name{overflow-wrap:anywhere;font-weight:600}
.empty{color:var(--muted);text-align:center;padding:1.2rem}time span{white-space:nowrap}
.ok{color:var(--fg)}.no{color:var(--muted)}
.pages{display:flex;gap:1rem;justify-content:space-between;align-items:center;margin:1rem 0}
.plot{margin:1rem 0}.plot svg{width:100%;height:auto;max-width:44rem;display:block}
.plot text{fill:var(--muted);font-size:12px}.plot .axis{stroke:var(--line)}
.plot .line{stroke:var(--accent);fill:none;stroke-width:2}.plot .dot{fill:var(--accent)}
.plot .dot.unverified{fill:var(--bg);stroke:var(--muted);stroke-width:1.5}
footer{color:var(--muted);font-size:.85em;margin-top:2rem;padding-bottom:1.5rem}
@media (max-width:40rem){body{font-size:15px}th,td{padding:.35rem .25rem}.wide{display:none}
.tabs a{padding:.4rem .6rem}.plot text{font-size:19px}.plot .line{stroke-width:3}
.plot circle{r:7px}})";

} // namespace

// The default branch serves both All and None, so None has a path too, the same as the all-time
// board. To find the current tab, compare the PageTab values and not their paths, as PageDocument
// does.
QString TabPath(PageTab tab) {
    switch (tab) {
    case PageTab::Week:
        return QStringLiteral("/week");
    case PageTab::Day:
        return QStringLiteral("/day");
    default:
        return QStringLiteral("/");
    }
}

// Takes milliseconds since the Unix epoch. 90061000 gives 1970-01-02T01:01:01Z in the attribute
// and 1970-01-02 01:01 as the visible text, so seconds can be read only from the attribute. The
// result is finished HTML and must not be escaped again.
QString TimeElement(std::int64_t ms) {
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    // Day and hour break apart on a narrow screen, never inside.
    return QStringLiteral("<time datetime=\"%1\"><span>%2</span> <span>%3</span></time>")
        .arg(time.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'")),
             time.toString(QStringLiteral("yyyy-MM-dd")), time.toString(QStringLiteral("HH:mm")));
}

std::string PageDocument(const PageLanguage &language, const QString &title, PageTab current,
                         const QString &main) {
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html lang=\"%1\">\n<head>\n<meta charset=\"utf-8\">\n"
                           "<meta name=\"viewport\" content=\"width=device-width, "
                           "initial-scale=1\">\n<title>")
                .arg(language.Code());
    // Appended, not filled in through arg: a title can hold a player's name, and a later arg call
    // over the whole page would take a "%1" in that name for a place to fill. The language code is
    // therefore set before the title joins.
    html += title;
    html += QLatin1String("</title>\n<style>");
    // Read as Latin-1, so the style sheet has to stay plain ASCII; a UTF-8 character in it would
    // come out as several wrong ones.
    html += QLatin1String(style);
    html += QLatin1String("</style>\n</head>\n<body>\n<header>\n<h1><a href=\"/\">");
    html += HtmlEscaped(language.translate("WorldTablePage", "Morvane: the world table"));
    html += QLatin1String("</a></h1>\n<nav class=\"tabs\">");
    // The array's order is the order on screen. PageTab::None is not in it, so a page that passes
    // None, as a player's page does, shows the three tabs with none marked as current.
    const std::array<std::pair<PageTab, QString>, 3> tabs = {
        std::pair{PageTab::All, language.translate("WorldTablePage", "All time")},
        std::pair{PageTab::Week, language.translate("WorldTablePage", "This week")},
        std::pair{PageTab::Day, language.translate("WorldTablePage", "Today")}};
    for (const auto &[tab, label] : tabs)
        html += QStringLiteral("<a href=\"%1\"%2>%3</a>")
                    .arg(TabPath(tab),
                         tab == current ? QStringLiteral(" aria-current=\"page\"") : QString(),
                         HtmlEscaped(label));
    html += QLatin1String("</nav>\n</header>\n<main>\n");
    // Goes in as it is, so whoever builds this part must have escaped each piece of text in it.
    html += main;
    html += QLatin1String("</main>\n<footer>");
    html += HtmlEscaped(language.translate("WorldTablePage",
                                           "Every run on the boards was played again by the "
                                           "server, by the game's own rules, before it counted. "
                                           "Times are UTC."));
    html += QLatin1String("</footer>\n</body>\n</html>\n");
    return html.toStdString();
}
