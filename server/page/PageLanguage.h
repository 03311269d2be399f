#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>
#include <array>
#include <memory>
#include <string_view>

// One of the page's languages: its code for <html lang>, and its catalogue (none for
// English, the language the texts are written in).
class PageLanguage {
  public:
    PageLanguage(QString code, const QTranslator *translator);

    const QString &Code() const { return code_; }
    // Named like Qt's own so that lupdate reads the page's texts from the calls. `n` picks a
    // plural form and replaces %n. Only reads the loaded catalogue: safe from any thread.
    QString translate(const char *context, const char *source, const char *disambiguation = nullptr,
                      int n = -1) const;

  private:
    QString code_;
    const QTranslator *translator_ = nullptr;
};

// The game's seven languages, each catalogue loaded once from the server's resources.
class PageLanguages {
  public:
    PageLanguages();

    // The best one the browser accepts ("de-CH, fr;q=0.8, *;q=0.1"), else English.
    const PageLanguage &Choose(std::string_view acceptLanguage) const;
    const PageLanguage &English() const { return *languages_[0]; }
    // By code ("pt_BR"); English when there is no such language.
    const PageLanguage &Named(const QString &code) const;

  private:
    std::array<std::unique_ptr<QTranslator>, 6> translators_;
    std::array<std::unique_ptr<PageLanguage>, 7> languages_;
};

// The shared set, loaded on first use.
const PageLanguages &ThePageLanguages();
