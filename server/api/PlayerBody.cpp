/*
 * Parses the body as JSON and returns the string under "name"; malformed JSON, an array, or a
 * missing or non-string name gives nothing.
 */
#include "PlayerBody.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

std::optional<QString> PlayerBodyName(const std::string &body) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(body));
    if (!document.isObject()) return std::nullopt;
    const QJsonValue name = document.object().value(QStringLiteral("name"));
    if (!name.isString()) return std::nullopt;
    return name.toString();
}
