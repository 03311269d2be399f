#include "Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {
bool install(const QLocale &locale, const QString &catalogue, const QString &folder) {
    auto *translator = new QTranslator(QCoreApplication::instance());
    if (translator->load(locale, catalogue, "_", folder) &&
        QCoreApplication::installTranslator(translator))
        return true;
    delete translator;
    return false;
}
} // namespace

QString InstallTranslations(const QString &folder, const QString &catalogue) {
    // The languages in the player's order; a catalogue of a later one must not win over an
    // earlier English, which is what the texts are written in.
    for (const QString &name : QLocale::system().uiLanguages()) {
        const QLocale locale(name);
        if (locale.language() == QLocale::English || locale.language() == QLocale::C) return {};
        if (!install(locale, catalogue, folder)) continue;
        install(locale, "qtbase", QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        return locale.name();
    }
    return {};
}
