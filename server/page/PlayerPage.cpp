/*
 * Builds a player's page as HTML and hands it to PageDocument, which adds the frame.
 * RenderPlayerPage walks the runs three times: for the best result, for the plot's points and for
 * the table's rows. Verified and StateText both read the stored state, one for the styling and the
 * plot, the other for the words. The table keeps the order of the runs as given, while SecondsPlot
 * sorts its own copy by time.
 */
#include "PlayerPage.h"

#include "Html.h"
#include "PageFrame.h"
#include "SecondsPlot.h"

#include <algorithm>

namespace {

// Whether the verifier found the game as sent, whatever else kept it off the boards.
bool Verified(const std::string &state) {
    // These are the four states that StateText words as verified. Both lists have to change
    // together, or a row's text would contradict its style and its dot in the plot.
    return state == "board" || state == "offline" || state == "clock" || state == "no-start";
}

// The literals must match the run_state constants letter for letter. The result is plain text,
// which the caller escapes.
QString StateText(const std::string &state, const PageLanguage &language) {
    if (state == "board") return language.translate("WorldTablePage", "Verified, on the boards");
    if (state == "offline") return language.translate("WorldTablePage", "Verified, played offline");
    if (state == "clock")
        return language.translate("WorldTablePage",
                                  "Verified, but its time does not match the server's clock");
    if (state == "no-start")
        return language.translate("WorldTablePage",
                                  "Verified, but its start never reached the server");
    if (state == "refused") return language.translate("WorldTablePage", "Refused");
    if (state == "unverifiable")
        return language.translate("WorldTablePage", "Could not be verified");
    if (state == "awaiting-replay")
        return language.translate("WorldTablePage", "Waiting for its replay");
    if (state == "queued") return language.translate("WorldTablePage", "Waiting to be verified");
    // A state not listed above is shown as stored, untranslated, instead of leaving the cell
    // blank.
    return QString::fromStdString(state);
}

} // namespace

std::string RenderPlayerPage(const PlayerPageData &data, const PageLanguage &language) {
    // Only for places that take finished HTML. The plot's label and the page title use the raw
    // data.name, because they are escaped after the name is filled in; this copy would be escaped
    // twice there.
    const QString name = HtmlEscaped(data.name);
    QString main = QStringLiteral("<h2>%1</h2>\n").arg(name);
    // -1 means no run on the boards, so a best of 0 seconds is still shown. Only the state "board"
    // counts: with 40 s on the boards and 90 s played offline, the summary says 40.
    int best = -1;
    for (const PlayerPageData::Run &run : data.runs)
        if (run.state == "board") best = std::max(best, run.seconds);
    // Counted without plural forms: English has no catalogue to hold them.
    QString summary = language.translate("WorldTablePage", "Runs: %1").arg(int(data.runs.size()));
    if (best >= 0)
        summary += QStringLiteral(" · ") +
                   language.translate("WorldTablePage", "Best on the boards: %1 s").arg(best);
    main += QStringLiteral("<p class=\"note\">%1</p>\n").arg(HtmlEscaped(summary));

    std::vector<PlotPoint> points;
    for (const PlayerPageData::Run &run : data.runs)
        points.push_back({run.endedMs, run.seconds, Verified(run.state)});
    const QString plot = SecondsPlot(
        points,
        language.translate("WorldTablePage", "Seconds of %1's runs over time").arg(data.name));
    // The plot is empty when there are no runs; the check keeps an empty figure off the page.
    if (!plot.isEmpty()) main += QStringLiteral("<figure class=\"plot\">%1</figure>\n").arg(plot);

    if (data.runs.empty()) {
        main += QStringLiteral("<p>%1</p>\n")
                    .arg(HtmlEscaped(language.translate("WorldTablePage", "No runs yet.")));
    } else {
        // The "wide" class hides the objects column on narrow screens. The heading and its cells
        // must both carry it, or the columns would shift against each other.
        main += QStringLiteral("<table>\n<thead><tr><th>%1</th><th class=\"n\">%2</th>"
                               "<th class=\"n wide\">%3</th><th>%4</th></tr></thead>\n"
                               "<tbody>\n")
                    .arg(HtmlEscaped(language.translate("WorldTablePage", "Date (UTC)")),
                         HtmlEscaped(language.translate("WorldTablePage", "Seconds")),
                         HtmlEscaped(language.translate("WorldTablePage", "Objects")),
                         HtmlEscaped(language.translate("WorldTablePage", "Verified?")));
        const QString download =
            HtmlEscaped(language.translate("WorldTablePage", "Download the replay"));
        for (const PlayerPageData::Run &run : data.runs) {
            // Collects finished HTML: state, then reason, then link, each text escaped as it is
            // added, since the whole goes into the cell unescaped. A run with a reason but no
            // replay path gets two lines and no link.
            QString verdict = HtmlEscaped(StateText(run.state, language));
            // The server's own words for why, as it stored them.
            if (!run.reason.empty())
                verdict += QStringLiteral("<br><small>%1</small>")
                               .arg(HtmlEscaped(QString::fromStdString(run.reason)));
            if (!run.replay.empty())
                verdict +=
                    QStringLiteral("<br><a href=\"%1\" type=\"application/x-morvane-replay\" "
                                   "download>%2</a>")
                        .arg(HtmlEscaped(QString::fromStdString(run.replay)), download);
            // One arg call fills all five places in a single pass, so a stored reason that
            // contains "%1" stays as written.
            main += QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td>"
                                   "<td class=\"n wide\">%3</td><td class=\"%4\">%5</td></tr>\n")
                        .arg(TimeElement(run.endedMs), QString::number(run.seconds),
                             QString::number(run.objects),
                             Verified(run.state) ? QStringLiteral("ok") : QStringLiteral("no"),
                             verdict);
        }
        main += QLatin1String("</tbody>\n</table>\n");
    }
    const QString title =
        HtmlEscaped(language.translate("WorldTablePage", "%1 · Morvane").arg(data.name));
    return PageDocument(language, title, PageTab::None, main);
}

// The same escaped text serves as title and heading, as PageDocument expects HTML for both. This
// makes the body only; it sets no status code.
std::string RenderNoPlayerPage(const PageLanguage &language) {
    const QString text =
        HtmlEscaped(language.translate("WorldTablePage", "There is no player here (any more)."));
    return PageDocument(language, text, PageTab::None, QStringLiteral("<h2>%1</h2>\n").arg(text));
}
