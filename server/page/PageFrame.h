#pragma once

#include "PageLanguage.h"

#include <QString>
#include <cstdint>
#include <string>

// The three boards, as the tabs name them.
enum class PageTab { All, Week, Day, None };

// The document around a page's own part: head with the inline style (light and dark), the
// heading, the boards' tabs, the footer. `title` and `main` are HTML already escaped.
std::string PageDocument(const PageLanguage &language, const QString &title, PageTab current,
                         const QString &main);

// "/", "/week", "/day"
QString TabPath(PageTab tab);

// "2027-01-02 14:03" inside a <time> element, UTC.
QString TimeElement(std::int64_t ms);
