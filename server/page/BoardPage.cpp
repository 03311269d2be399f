#include "BoardPage.h"

namespace {

QString E(const std::string &text) {
    return HtmlEscaped(QString::fromStdString(text));
}

QString PagePath(PageTab board, int page) {
    const QString path = TabPath(board);
    return page == 1 ? path : path + QStringLiteral("?page=%1").arg(page);
}

} // namespace

QString PlayerPath(const std::string &key) {
    return QStringLiteral("/players/") + QString::fromStdString(key);
}

std::string RenderBoardPage(const BoardPageData &data, const PageLanguage &language) {
    QString boardName, span;
    switch (data.board) {
    case PageTab::Week:
        boardName = language.translate("WorldTablePage", "This week");
        span = language.translate("WorldTablePage", "Since Monday 00:00 UTC");
        break;
    case PageTab::Day:
        boardName = language.translate("WorldTablePage", "Today");
        span = language.translate("WorldTablePage", "Since 00:00 UTC today");
        break;
    default:
        boardName = language.translate("WorldTablePage", "All time");
        span = language.translate("WorldTablePage", "Each player's best run, of all time");
        break;
    }
    QString main;
    main += QStringLiteral("<h2>%1</h2>\n<p class=\"note\">%2</p>\n")
                .arg(HtmlEscaped(boardName), HtmlEscaped(span));
    // The table is there even when empty: other programs read the page by its <table>.
    main += QStringLiteral("<table>\n<thead><tr><th class=\"n\">%1</th><th>%2</th>"
                           "<th class=\"n\">%3</th><th class=\"n wide\">%4</th>"
                           "<th class=\"wide\">%5</th><th>%6</th></tr></thead>\n<tbody>\n")
                .arg(HtmlEscaped(language.translate("WorldTablePage", "Rank")),
                     HtmlEscaped(language.translate("WorldTablePage", "Player")),
                     HtmlEscaped(language.translate("WorldTablePage", "Seconds")),
                     HtmlEscaped(language.translate("WorldTablePage", "Objects")),
                     HtmlEscaped(language.translate("WorldTablePage", "Date (UTC)")),
                     HtmlEscaped(language.translate("WorldTablePage", "Replay")));
    const QString download = HtmlEscaped(language.translate("WorldTablePage", "Download"));
    for (const BoardPageData::Row &row : data.rows) {
        // One pass of arg(): a name holding "%2" stays as it is.
        main += QStringLiteral("<tr><td class=\"n\">%1</td><td class=\"name\"><a href=\"%2\">"
                               "%3</a></td><td class=\"n\">%4</td><td class=\"n wide\">%5</td>"
                               "<td class=\"wide\">%6</td><td><a href=\"%7\" type=\"%8\" "
                               "download>%9</a></td></tr>\n")
                    .arg(QString::number(row.rank), HtmlEscaped(PlayerPath(row.player)),
                         HtmlEscaped(row.name), QString::number(row.seconds),
                         QString::number(row.objects), TimeElement(row.endedMs), E(row.replay),
                         QStringLiteral("application/x-morvane-replay"), download);
    }
    if (data.rows.empty())
        main += QStringLiteral("<tr><td colspan=\"6\" class=\"empty\">%1</td></tr>\n")
                    .arg(HtmlEscaped(
                        data.page == 1
                            ? language.translate("WorldTablePage", "No runs on this board yet.")
                            : language.translate("WorldTablePage",
                                                 "This page of the board is empty.")));
    main += QLatin1String("</tbody>\n</table>\n");
    if (data.page > 1 || data.hasNext) {
        main += QLatin1String("<nav class=\"pages\">");
        main += data.page > 1
                    ? QStringLiteral("<a rel=\"prev\" href=\"%1\">%2</a>")
                          .arg(HtmlEscaped(PagePath(data.board, data.page - 1)),
                               HtmlEscaped(language.translate("WorldTablePage", "← Previous")))
                    : QStringLiteral("<span></span>");
        main +=
            QStringLiteral("<span>%1</span>")
                .arg(HtmlEscaped(language.translate("WorldTablePage", "Page %1").arg(data.page)));
        main += data.hasNext ? QStringLiteral("<a rel=\"next\" href=\"%1\">%2</a>")
                                   .arg(HtmlEscaped(PagePath(data.board, data.page + 1)),
                                        HtmlEscaped(language.translate("WorldTablePage", "Next →")))
                             : QStringLiteral("<span></span>");
        main += QLatin1String("</nav>\n");
    }
    const QString title =
        HtmlEscaped(language.translate("WorldTablePage", "Morvane: the world table") +
                    QStringLiteral(" · ") + boardName);
    return PageDocument(language, title, data.board, main);
}
