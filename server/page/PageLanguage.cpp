#include "PageLanguage.h"

#include <QByteArray>
#include <QList>
#include <cstdio>

namespace {

// In the order of PageLanguages::languages_, English first.
constexpr std::array<const char *, 7> codes = {"en", "de", "fr", "es", "it", "pl", "pt_BR"};

// The language of a tag ("pt-BR", "de", "EN-gb"), or -1 when the page has none for it.
int LanguageOf(const QByteArray &tag) {
    const qsizetype dash = tag.indexOf('-');
    const QByteArray primary = (dash < 0 ? tag : tag.first(dash)).toLower();
    // Portuguese of any country reads Brazilian Portuguese better than English.
    if (primary == "pt") return 6;
    for (int i = 0; i < int(codes.size()); ++i)
        if (primary == codes[std::size_t(i)]) return i;
    return -1;
}

// A q-value: 0 to 1 with at most three decimals; -1 when it is not one.
double Quality(const QByteArray &text) {
    bool ok = false;
    const double q = text.toDouble(&ok);
    if (!ok || q < 0 || q > 1 || text.size() > 5) return -1;
    return q;
}

} // namespace

PageLanguage::PageLanguage(QString code, const QTranslator *translator)
    : code_(std::move(code)), translator_(translator) {}

QString PageLanguage::translate(const char *context, const char *source, const char *disambiguation,
                                int n) const {
    QString text;
    if (translator_) text = translator_->translate(context, source, disambiguation, n);
    if (text.isEmpty()) text = QString::fromUtf8(source);
    if (n >= 0) text.replace(QLatin1String("%n"), QString::number(n));
    return text;
}

PageLanguages::PageLanguages() {
    languages_[0] = std::make_unique<PageLanguage>(QString::fromLatin1(codes[0]), nullptr);
    for (std::size_t i = 1; i < codes.size(); ++i) {
        auto translator = std::make_unique<QTranslator>();
        const QString file = QStringLiteral(":/morvane-server/i18n/morvane_%1.qm")
                                 .arg(QString::fromLatin1(codes[i]));
        if (!translator->load(file))
            std::fprintf(stderr, "morvane-server: %s cannot be read; the page stays English\n",
                         qPrintable(file));
        languages_[i] =
            std::make_unique<PageLanguage>(QString(codes[i]).replace('_', '-'), translator.get());
        translators_[i - 1] = std::move(translator);
    }
}

const PageLanguage &PageLanguages::Choose(std::string_view acceptLanguage) const {
    int best = 0;
    double bestQuality = 0;
    // A header is at most a few kilobytes; only its first ranges are worth reading.
    const QList<QByteArray> ranges =
        QByteArray(acceptLanguage.data(), qsizetype(acceptLanguage.size())).split(',');
    for (qsizetype i = 0; i < ranges.size() && i < 32; ++i) {
        const QList<QByteArray> parts = ranges[i].split(';');
        const QByteArray tag = parts[0].trimmed();
        double quality = 1;
        for (qsizetype p = 1; p < parts.size(); ++p) {
            const QByteArray parameter = parts[p].trimmed();
            if (parameter.startsWith("q=") || parameter.startsWith("Q="))
                quality = Quality(parameter.mid(2));
        }
        const int language = LanguageOf(tag);
        // Equal ones: the first named wins. "*" and unknown tags keep English.
        if (language >= 0 && quality > bestQuality) {
            best = language;
            bestQuality = quality;
        }
    }
    return *languages_[std::size_t(best)];
}

const PageLanguage &PageLanguages::Named(const QString &code) const {
    for (const auto &language : languages_)
        if (language->Code() == code || QString(language->Code()).replace('-', '_') == code)
            return *language;
    return English();
}

const PageLanguages &ThePageLanguages() {
    // Loaded once; C++ makes the first use from two threads wait for one loading.
    static const PageLanguages languages;
    return languages;
}
