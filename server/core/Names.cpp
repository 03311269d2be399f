/*
 * Checks a player's name and derives the key by which two names count as the same. CheckName trims
 * and composes first, then tests length and characters on the result. Only an accepted name gets a
 * key; a refused one carries a reason instead.
 */
#include "Names.h"

#include "FullCaseFold.h"

#include <QList>

namespace {

constexpr int shortest = 2;
constexpr int longest = 24;

bool AllowedPunctuation(char32_t c) {
    return c == ' ' || c == '.' || c == '-' || c == '_' || c == '\'' || c == '&';
}

bool IsMark(char32_t c) {
    const auto category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// Shows a visible character in quotes and the rest, such as spaces, marks and control characters,
// as a code point: a zero-width space becomes U+200B.
QString Describe(char32_t c) {
    if (QChar::isPrint(c) && c != ' ' && !IsMark(c))
        return QStringLiteral("“%1”").arg(QString::fromUcs4(&c, 1));
    return QStringLiteral("U+%1").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

NameCheck CheckName(const QString &input) {
    NameCheck check;
    // Composing before counting makes an e followed by a combining acute one character.
    check.name = input.trimmed().normalized(QString::NormalizationForm_C);
    // Code points rather than UTF-16 units, so a letter outside the basic plane counts once.
    const QList<uint> characters = check.name.toUcs4();
    if (characters.size() < shortest) {
        check.reason = QStringLiteral("A name needs at least %1 characters.").arg(shortest);
        return check;
    }
    if (characters.size() > longest) {
        check.reason = QStringLiteral("A name has at most %1 characters.").arg(longest);
        return check;
    }
    // The first unfit character ends the check. A mark needs a character before it, so it is
    // refused at position 0.
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const char32_t c = characters[i];
        // Letter numbers (Ⅻ) count as letters: their compatibility form is letters.
        const bool fits = QChar::isLetter(c) || QChar::category(c) == QChar::Number_DecimalDigit ||
                          QChar::category(c) == QChar::Number_Letter || AllowedPunctuation(c) ||
                          (i > 0 && IsMark(c));
        if (!fits) {
            check.reason = QStringLiteral("A name holds letters, digits, spaces and . - _ ' & "
                                          "only; %1 is not one of them.")
                               .arg(Describe(c));
            return check;
        }
    }
    check.key = NameKey(check.name);
    check.ok = true;
    return check;
}

QString NameKey(const QString &name) {
    // Folding may leave a string that is not in the compatibility form ("ΐ" folds to ι and two
    // marks): it is normalized again.
    return FullCaseFolded(name.normalized(QString::NormalizationForm_KC))
        .normalized(QString::NormalizationForm_KC);
}
