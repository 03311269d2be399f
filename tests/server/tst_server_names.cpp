/*
 * Runs CheckName over two tables. The first compares the verdict, the cleaned name and the refusal
 * text for one input; the second takes two accepted inputs and compares only their keys, which
 * decide whether two spellings are one name. Each _data slot fills the rows that Qt Test feeds one
 * by one to the slot without that suffix, so column names and types there must match the QFETCH
 * calls. Rows share no state and may run alone or in any order.
 */
#include "core/Names.h"

#include <QTest>

// Which names a player may take, what is shown, and which names are the same name.
class NamesTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void names_data();
    void names();
    void sameName_data();
    void sameName();
};

// An accepted row fills "shown" and leaves "reasonHas" empty; a refused row does the reverse.
// names() reads only the column that belongs to the verdict.
void NamesTest::names_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("reasonHas");

    QTest::newRow("plain") << "Ada" << true << "Ada"
                           << "";
    QTest::newRow("every allowed sign") << "Zoë O'Neil & Co" << true << "Zoë O'Neil & Co"
                                        << "";
    QTest::newRow("dots, dashes, underscores") << "j.r-r_t 2" << true << "j.r-r_t 2"
                                               << "";
    // A tab is fine at the edge, where trimming removes it, but refused between letters: see "tab
    // inside" below.
    QTest::newRow("trimmed") << "  Ada \t" << true << "Ada"
                             << "";
    QTest::newRow("two characters") << "Al" << true << "Al"
                                    << "";
    QTest::newRow("one character") << "A" << false << ""
                                   << "at least 2";
    // The length is taken after trimming: five characters typed, one left, so under the minimum of
    // 2.
    QTest::newRow("one character after trimming") << "  A  " << false << ""
                                                  << "at least 2";
    QTest::newRow("empty") << "" << false << ""
                           << "at least 2";
    // The upper bound from both sides: 24 passes, 25 is refused with the limit in the reason.
    QTest::newRow("24 characters") << QString(24, 'x') << true << QString(24, 'x') << "";
    QTest::newRow("25 characters") << QString(25, 'x') << false << ""
                                   << "at most 24";
    // Counted in characters, not in bytes nor UTF-16 units.
    QTest::newRow("24 letters beyond the BMP")
        << QString::fromUcs4(std::u32string(24, U'𝒜').c_str(), 24) << true
        << QString::fromUcs4(std::u32string(24, U'𝒜').c_str(), 24) << "";
    QTest::newRow("Cyrillic") << "Ёжик" << true << "Ёжик"
                              << "";
    // Ⅻ is one character of the "letter number" kind. It is shown as typed, though sameName()
    // expects its key to equal that of XII.
    QTest::newRow("letter numbers") << "Louis Ⅻ" << true << "Louis Ⅻ"
                                    << "";
    QTest::newRow("Japanese") << "山田 太郎" << true << "山田 太郎"
                              << "";
    QTest::newRow("Arabic") << "سارة" << true << "سارة"
                            << "";
    // Three letters and three combining marks. Marks are accepted after a letter, while "mark
    // first" below is refused.
    QTest::newRow("Devanagari with its marks") << "हिन्दी" << true << "हिन्दी"
                                               << "";
    // A decomposed ë is composed: shown the same as the one typed at once.
    QTest::newRow("decomposed") << QString::fromUtf8("Zoe\xCC\x88") << true << "Zoë"
                                << "";
    QTest::newRow("markup") << "<b>x</b>" << false << ""
                            << "“<”";
    QTest::newRow("quote") << "say \"hi\"" << false << ""
                           << "“\"”";
    QTest::newRow("slash") << "a/b" << false << ""
                           << "“/”";
    // The emoji takes two UTF-16 units, so the reason has to quote the whole character and not
    // half a pair.
    QTest::newRow("emoji") << "Ada 😀" << false << ""
                           << "“😀”";
    // A character that would be invisible in the message is named by its code point, at least four
    // hex digits: tab is 9, hence U+0009.
    QTest::newRow("tab inside") << "Ad\ta" << false << ""
                                << "U+0009";
    QTest::newRow("newline inside") << "Ad\na" << false << ""
                                    << "U+000A";
    // The literal is split because a hex escape swallows every hex digit after it: "\x8Ba" would
    // be read as one number.
    QTest::newRow("zero-width space") << QString::fromUtf8("Ad\xE2\x80\x8B"
                                                           "a")
                                      << false << ""
                                      << "U+200B";
    QTest::newRow("mark first") << QString::fromUtf8("\xCC\x88"
                                                     "ab")
                                << false << ""
                                << "U+0308";
    QTest::newRow("percent") << "100%" << false << ""
                             << "“%”";
}

void NamesTest::names() {
    QFETCH(QString, input);
    QFETCH(bool, ok);
    QFETCH(QString, shown);
    QFETCH(QString, reasonHas);
    // The verdict is compared first, since it chooses which of the other fields mean anything.
    const NameCheck check = CheckName(input);
    QCOMPARE(check.ok, ok);
    if (ok) {
        QCOMPARE(check.name, shown);
        QVERIFY(check.reason.isEmpty());
        QVERIFY(!check.key.isEmpty());
    } else {
        // Only a fragment is required, so the wording around it may change; on failure the full
        // reason is printed.
        QVERIFY2(check.reason.contains(reasonHas), qPrintable(check.reason));
    }
}

void NamesTest::sameName_data() {
    QTest::addColumn<QString>("one");
    QTest::addColumn<QString>("other");
    QTest::addColumn<bool>("same");

    QTest::newRow("case") << "Zoë"
                          << "ZOË" << true;
    // Full-width letters are compatibility forms of the plain ones, so the key needs more than
    // case folding.
    QTest::newRow("full-width letters") << "Ｚｏｅ"
                                        << "zoe" << true;
    QTest::newRow("composed and decomposed") << "Zoë" << QString::fromUtf8("zoe\xCC\x88") << true;
    // Folded in full, not one character to one: ß is ss.
    QTest::newRow("capital sharp s") << "Straße"
                                     << "STRAẞE" << true;
    QTest::newRow("sharp s is ss") << "Straße"
                                   << "STRASSE" << true;
    QTest::newRow("capital sharp s is ss") << "STRAẞE"
                                           << "strasse" << true;
    QTest::newRow("title-case digraph") << "ǅemal"
                                        << "ǆemal" << true;
    QTest::newRow("digraph and its two letters") << "ǅemal"
                                                 << "DŽEMAL" << true;
    QTest::newRow("roman numeral") << "Louis Ⅻ"
                                   << "louis XII" << true;
    QTest::newRow("ligature ff") << "Eﬀe"
                                 << "EFFE" << true;
    QTest::newRow("final sigma") << "Νίκος"
                                 << "νίκοσ" << true;
    QTest::newRow("capital sigma") << "Νίκος"
                                   << "ΝΊΚΟΣ" << true;
    // ǰ has no capital of its own as one character; its upper case is J followed by U+030C. The
    // literal is split before "AN" because A is a hex digit.
    QTest::newRow("j with caron, one character or two") << "ǰan"
                                                        << QString::fromUtf8("J\xCC\x8C"
                                                                             "AN")
                                                        << true;
    // İ is i with its dot kept (Turkish folding, where it is plain i, is not used).
    QTest::newRow("dotted capital I, i with a dot") << "İstanbul"
                                                    << QString::fromUtf8("i\xCC\x87"
                                                                         "stanbul")
                                                    << true;
    // İ folds to i plus a combining dot, two characters, so its key differs from that of a bare i.
    QTest::newRow("dotted capital I is not plain i") << "İstanbul"
                                                     << "istanbul" << false;
    QTest::newRow("dotless i is not i") << "ıris"
                                        << "iris" << false;
    QTest::newRow("ligature fi") << QString::fromUtf8("\xEF\xAC\x81sh") << "fish" << true;
    QTest::newRow("trimmed") << " Ada "
                             << "ada" << true;
    QTest::newRow("accent matters") << "Zoë"
                                    << "Zoe" << false;
    QTest::newRow("inner space matters") << "Ada L"
                                         << "AdaL" << false;
}

void NamesTest::sameName() {
    QFETCH(QString, one);
    QFETCH(QString, other);
    QFETCH(bool, same);
    const NameCheck a = CheckName(one), b = CheckName(other);
    // Both names must be accepted first; otherwise two refused names could pass or fail on keys
    // that mean nothing.
    QVERIFY(a.ok && b.ok);
    QCOMPARE(a.key == b.key, same);
}

QTEST_GUILESS_MAIN(NamesTest)
#include "tst_server_names.moc"
