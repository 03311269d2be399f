/*
 * Builds the whole HTML page of the board as one string: head with inline style, the table of
 * rows, a note when there are none, and links to the neighbouring pages. Strings from the data go
 * through HtmlEscaped before they join the markup; numbers go in as they are. Nothing is kept
 * between calls, and rows appear in the order given, so ranks, order and paging are the caller's
 * to settle.
 */
#include "BoardPage.h"

// Looks at each source character once, so the ampersands it writes are not replaced again. Calling
// it on its own result would do just that, so text must be escaped exactly once. The four
// characters a<b& come out as eleven.
QString HtmlEscaped(const QString &text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            escaped += QLatin1String("&amp;");
            break;
        case '<':
            escaped += QLatin1String("&lt;");
            break;
        case '>':
            escaped += QLatin1String("&gt;");
            break;
        case '"':
            escaped += QLatin1String("&quot;");
            break;
        case '\'':
            escaped += QLatin1String("&#39;");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

std::string RenderBoardPage(const BoardPageData &data) {
    QString html;
    // The string is read as UTF-8; row.name is a QString already and needs no such step.
    const auto esc = [](const std::string &text) {
        return HtmlEscaped(QString::fromStdString(text));
    };
    html +=
        QLatin1String("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
                      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                      "<title>");
    html += HtmlEscaped(data.title);
    html += QLatin1String("</title>\n<style>body{font-family:sans-serif;margin:2em}"
                          "table{border-collapse:collapse}th,td{padding:.3em .8em;"
                          "text-align:left}td.n{text-align:right}</style>\n</head>\n<body>\n<h1>");
    html += HtmlEscaped(data.title);
    html +=
        QLatin1String("</h1>\n<table>\n<thead><tr><th>Rank</th><th>Name</th><th>Seconds</th>"
                      "<th>Objects</th><th>Date (UTC)</th><th>Replay</th></tr></thead>\n<tbody>\n");
    for (const BoardPageData::Row &row : data.rows) {
        html +=
            QStringLiteral("<tr><td class=\"n\">%1</td><td>%2</td><td class=\"n\">%3</td>"
                           "<td class=\"n\">%4</td><td>%5</td>"
                           "<td><a href=\"%6\" download>replay</a></td></tr>\n")
                // One pass: a name holding "%2" stays as it is.
                .arg(QString::number(row.rank), HtmlEscaped(row.name), QString::number(row.seconds),
                     QString::number(row.objects), esc(row.date), esc(row.replay));
    }
    html += QLatin1String("</tbody>\n</table>\n");
    if (data.rows.empty()) html += QLatin1String("<p>No runs on the board yet.</p>\n");
    // A single page writes no paragraph at all. Page 2 with hasNext set links to pages 1 and 3; an
    // empty page 5 still links back to 4.
    if (data.page > 1 || data.hasNext) {
        html += QLatin1String("<p>");
        if (data.page > 1)
            html += QStringLiteral("<a href=\"/?page=%1\">previous</a> ").arg(data.page - 1);
        if (data.hasNext)
            html += QStringLiteral("<a href=\"/?page=%1\">next</a>").arg(data.page + 1);
        html += QLatin1String("</p>\n");
    }
    html += QLatin1String("</body>\n</html>\n");
    return html.toStdString();
}
