// The notes on stderr stay English in every language of the game: the program installs its
// catalogues and Qt's, as it does for the player, and each kind of fault of the player's
// files (a place that cannot be written, a folder where a file should be, a file that cannot
// be read, a damaged one) gives its line with an English reason, never Qt's translated one.
// One run for each language (MORVANE_TEST_LANGUAGE, into LANGUAGE before the application
// reads its locale).
#include "StandInReplay.h"
#include "TestSupport.h"

#include "BestTimes.h"
#include "KeptReplays.h"
#include "Language.h"
#include "Replay.h"
#include "Settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <optional>

namespace {
enum class Fault {
    IllegalValue,       // best-times.json is not JSON: a value JSON has not
    UnterminatedObject, // best-times.json is not JSON: cut short
    TableUnreadable,    // best-times.json cannot be read
    SettingsUnreadable, // morvane.conf cannot be read
    ReplaysReadOnly,    // replays/ cannot be written
    FolderForReplay,    // a folder where the last game's replay should be
};

// A text of Qt's own, which its catalogues translate.
struct QtText {
    const char *context;
    const char *source;
};

QStringList captured;

void capture(QtMsgType, const QMessageLogContext &, const QString &text) {
    captured.append(text);
}

// The lines the store prints while `work` runs.
QStringList linesOf(const std::function<void()> &work) {
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    work();
    qInstallMessageHandler(previous);
    return captured;
}

// The words of a translation of Qt's, without its placeholders.
QStringList wordsOf(const QtText &text) {
    QStringList pieces =
        QCoreApplication::translate(text.context, text.source).split(QRegularExpression("%\\d"));
    pieces.removeIf([](const QString &piece) { return piece.trimmed().size() < 4; });
    return pieces;
}
} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(QtText)

class EnglishNotesTest : public StrictTest {
    Q_OBJECT

  public:
    explicit EnglishNotesTest(const QString &language) : language_(language) {}

  private slots:
    // The run is in the language it names, Qt's texts too: else it would prove nothing.
    void initTestCase() {
        QCOMPARE(language_.left(2), QString::fromLocal8Bit(qgetenv("MORVANE_TEST_LANGUAGE")));
        QVERIFY(QCoreApplication::translate("QIODevice", "Permission denied") !=
                QString("Permission denied"));
    }

    void notes_data() {
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QtText>("qtText"); // what Qt says of it, translated

        const QString unreadable = "^morvane: .*/best-times\\.json cannot be read \\(%1\\); it is "
                                   "left as it is and this session's results are kept in memory "
                                   "only$";
        const QString damaged = "^morvane: .*/best-times\\.json is damaged \\(not JSON: %1 at byte "
                                "\\d+\\); the best times start empty, and it is kept aside when "
                                "a result is saved$";
        const QString replays = "^morvane: cannot keep replays in .*/morvane/replays \\(%1\\); "
                                "the results are kept without them$";
        QTest::newRow("damaged: illegal value")
            << Fault::IllegalValue << damaged.arg("illegal value")
            << QtText{"QJsonParseError", "illegal value"};
        QTest::newRow("damaged: cut short")
            << Fault::UnterminatedObject << damaged.arg("unterminated object")
            << QtText{"QJsonParseError", "unterminated object"};
        QTest::newRow("best times cannot be read")
            << Fault::TableUnreadable << unreadable.arg("Permission denied")
            << QtText{"QIODevice", "Permission denied"};
        QTest::newRow("settings cannot be read")
            << Fault::SettingsUnreadable
            << "^morvane: .*/morvane\\.conf cannot be read \\(Permission denied\\); it is left as "
               "it is and the settings hold for this session only$"
            << QtText{"QIODevice", "Permission denied"};
        QTest::newRow("replays/ cannot be written")
            << Fault::ReplaysReadOnly << replays.arg("Permission denied")
            << QtText{"QIODevice", "Permission denied"};
        QTest::newRow("a folder where the last game's replay should be")
            << Fault::FolderForReplay << replays.arg("Is a directory")
            << QtText{"QSaveFile", "Filename refers to a directory"};
    }
    void notes() {
        QFETCH(Fault, fault);
        QFETCH(QString, line);
        QFETCH(QtText, qtText);
        QVERIFY2(!wordsOf(qtText).isEmpty(), "Qt's catalogue does not translate the text");

        DataHome data;
        ConfigHome config;
        const QString replays = TKeptReplays(data.Folder()).Folder();
        const QString lastGame = replays + "/" + TKeptReplays::LastGameName;
        QVERIFY(QDir().mkpath(replays));
        QVERIFY(QDir().mkpath(config.Folder()));
        // Anyone may enter and write these, but for the place of the case, which the store
        // then meets without root's powers.
        const QFile::Permissions all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                       QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
        for (const QString &folder :
             {data.Path(), data.Folder(), replays, config.Folder() + "/..", config.Folder()})
            QVERIFY(QFile::setPermissions(folder, all));
        switch (fault) {
        case Fault::IllegalValue:
            WriteFile(data.File(), "{\"version\": 1, \"bestTimes\": [nope]}");
            break;
        case Fault::UnterminatedObject:
            WriteFile(data.File(), "{\"version\": 1, \"bestTimes\": []");
            break;
        case Fault::TableUnreadable:
            WriteFile(data.File(), BestTimesText({40}));
            QVERIFY(QFile::setPermissions(data.File(), {}));
            break;
        case Fault::SettingsUnreadable:
            WriteFile(config.File(), "[sound]\nmuted=true\n");
            QVERIFY(QFile::setPermissions(config.File(), {}));
            break;
        case Fault::ReplaysReadOnly:
            QVERIFY(QFile::setPermissions(replays, QFile::ReadOther | QFile::ExeOther));
            break;
        case Fault::FolderForReplay:
            QVERIFY(QDir().mkpath(lastGame));
            break;
        }

        TBestTimes store;
        TSettings settings;
        const QStringList lines = linesOf([&] {
            WithoutRootPowers notRoot;
            if (fault == Fault::SettingsUnreadable) {
                QVERIFY(!settings.Muted());
            } else {
                store.Load();
                if (fault >= Fault::ReplaysReadOnly) store.KeepLastGame(StandInReplay(4, 6));
            }
        });
        QFile::setPermissions(replays, all);
        QFile::setPermissions(data.File(), all);
        QFile::setPermissions(config.File(), all);

        QCOMPARE(lines.size(), 1);
        QVERIFY2(QRegularExpression(line).match(lines[0]).hasMatch(), qPrintable(lines[0]));
        for (const QString &word : wordsOf(qtText))
            QVERIFY2(!lines[0].contains(word.trimmed()), qPrintable(lines[0]));
    }

  private:
    const QString language_;
};

int main(int argc, char **argv) {
    // The language is read from the environment once, when the application starts.
    qputenv("LANGUAGE", qgetenv("MORVANE_TEST_LANGUAGE"));
    QCoreApplication application(argc, argv);
    EnglishNotesTest test(UsePlayersLanguage());
    return QTest::qExec(&test, argc, argv);
}

#include "tst_english_notes.moc"
