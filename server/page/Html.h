#pragma once

#include <QString>

// For text and attribute values alike: a name may hold any of & < > " '.
QString HtmlEscaped(const QString &text);
