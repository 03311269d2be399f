// The settings file: what the game reads from it (and what it takes for damaged), what it
// writes, and how it plays on when the file is damaged, cannot be read or cannot be written.
#include "Settings.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTest>

namespace {
// A file that cannot be opened gives the same empty array as an empty file, so only a comparison
// with non-empty bytes also proves that the file is there.
QByteArray contents(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Gives bare file names, not paths: a caller that opens a copy has to put the folder in front.
QStringList damagedCopies(const ConfigHome &home) {
    return QDir(home.Folder()).entryList({"morvane.conf.damaged-*"});
}
} // namespace

// The tests share the global Settings, which reads its file at first use and not when it is made.
// So each test can set up its ConfigHome, put a file there and announce the expected warning
// before it first asks Settings anything.
class SettingsTest : public StrictTest {
    Q_OBJECT

  private slots:
    // Runs after each test function and each data row. A fresh object forgets the choice and the
    // state of the file, which would otherwise carry over into the next test.
    void cleanup() { Settings = TSettings{}; }

    void read_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("muted");
        // The enum values go through an int column, so QtTest can store and print them without the
        // enum being registered as a metatype.
        const int usable = TSettingsFile::Usable, damaged = TSettingsFile::Damaged;
        QTest::newRow("sound off") << QByteArray("[sound]\nmuted=true\n") << usable << true;
        QTest::newRow("sound on") << QByteArray("[sound]\nmuted=false\n") << usable << false;
        QTest::newRow("empty") << QByteArray() << usable << false;
        QTest::newRow("other settings only")
            << QByteArray("[window]\nplace=left\n") << usable << false;
        QTest::newRow("spaces and a comment")
            << QByteArray("; mine\n[sound]\nmuted = true\n") << usable << true;
        // The line after the broken header would be a good setting by itself, yet sound stays on:
        // nothing is taken from a damaged file.
        QTest::newRow("unterminated section")
            << QByteArray("[sound\nmuted=true\n") << damaged << false;
        // The length is given because the text begins with a zero byte. Without it QByteArray
        // would stop there and make an empty array, which is the usable "empty" row. It counts 5
        // escaped bytes and the 8 of " garbage", 13 in all.
        QTest::newRow("binary") << QByteArray("\x00\x01\x02\xff\xfe garbage", 13) << damaged
                                << false;
        QTest::newRow("not a truth value")
            << QByteArray("[sound]\nmuted=banana\n") << damaged << false;
        // QVariant would turn "1" into true, but only the words true and false count here.
        QTest::newRow("a number") << QByteArray("[sound]\nmuted=1\n") << damaged << false;
        QTest::newRow("a line that is no setting")
            << QByteArray("[sound]\nmuted\n") << damaged << false;
        // QSettings reads @Invalid() as its own notation for an invalid value, so this row makes
        // sure that it is not taken for a setting that is absent.
        QTest::newRow("a Qt type") << QByteArray("[sound]\nmuted=@Invalid()\n") << damaged << false;
        // The first 19 bytes are a good file and the rest is blank lines, so only the size of
        // 65555 bytes can make this one damaged.
        QTest::newRow("too large")
            << (QByteArray("[sound]\nmuted=true\n") + QByteArray(64 * 1024, '\n')) << damaged
            << false;
        // The bytes \xc3\xab are "ë" in UTF-8, so a name beyond ASCII does not make the file
        // damaged. The row checks just the kind and the sound; onlineSettingsAreKept compares the
        // online values.
        QTest::newRow("taking part")
            << QByteArray("[online]\ntake-part=true\nserver=https://w.example\nplayer=Zo\xc3\xab\n")
            << usable << false;
        QTest::newRow("taking part, maybe")
            << QByteArray("[online]\ntake-part=maybe\n") << damaged << false;
        // QSettings splits an unquoted value at its commas into a string list, which is no single
        // server address.
        QTest::newRow("a server that is a list")
            << QByteArray("[online]\nserver=https://a, https://b\n") << damaged << false;
    }
    void read() {
        QFETCH(QByteArray, text);
        QFETCH(int, kind);
        QFETCH(bool, muted);
        ConfigHome home;
        WriteFile(home.File(), text);
        // Read twice: QSettings itself reports a damaged file only the first time.
        for (int reading = 1; reading <= 2; ++reading) {
            const TSettingsFile file = ReadSettings(home.File());
            QCOMPARE(int(file.kind), kind);
            QCOMPARE(file.muted, muted);
            // The problem text is empty exactly when the file is usable, so every damaged row must
            // also come with a reason.
            QCOMPARE(file.problem.isEmpty(), kind == TSettingsFile::Usable);
        }
    }

    // Taking part is kept beside the sound, and a fresh start reads both.
    void onlineSettingsAreKept() {
        ConfigHome home;
        // The sound is saved first, so that SetOnline has a setting in the file which it must not
        // lose.
        Settings.SetMuted(true);
        // The space, the apostrophe, the ampersand and the non-ASCII letter must all survive the
        // way through the INI file.
        const TOnlineSettings online{true, "https://world.example",
                                     QString::fromUtf8("Zoë O'Neil & Co"),
                                     "/etc/ssl/private-ca.pem"};
        Settings.SetOnline(online);
        // Drops what is held in memory: the answers below can only come from the file.
        Settings = TSettings{};
        QCOMPARE(Settings.Online(), online);
        QVERIFY(Settings.Muted());
        const TSettingsFile file = ReadSettings(home.File());
        QCOMPARE(int(file.kind), int(TSettingsFile::Usable));
        QCOMPARE(file.online, online);
    }

    void readWhatIsNoFile() {
        ConfigHome home;
        QCOMPARE(int(ReadSettings(home.File()).kind), int(TSettingsFile::Missing));
        // A folder at the file's path cannot be read as a file even by root, whom permission bits
        // would not stop.
        QVERIFY(QDir().mkpath(home.File()));
        QCOMPARE(int(ReadSettings(home.File()).kind), int(TSettingsFile::Unreadable));
    }

    // What the game writes, QSettings reads back, and the other settings stay.
    void writesAndKeepsTheRest() {
        ConfigHome home;
        QCOMPARE(TSettings::FilePath(), home.File());
        QVERIFY(!Settings.Muted());
        Settings.SetMuted(true);
        // QSettings serves as a second, independent reader. Comparing the text pins the word
        // "true", where toBool() would also accept "1".
        QCOMPARE(QSettings(home.File(), QSettings::IniFormat).value("sound/muted").toString(),
                 QString("true"));
        // Adds a section behind the back of the Settings object, as another program might.
        WriteFile(home.File(), contents(home.File()) + "[window]\nplace=left\n");

        TSettings another; // a later run, or another copy of the game
        QVERIFY(another.Muted());
        // This write has to change one value in a file that already holds a section unknown to the
        // game.
        another.SetMuted(false);
        QCOMPARE(int(ReadSettings(home.File()).kind), int(TSettingsFile::Usable));
        QVERIFY(!ReadSettings(home.File()).muted);
        QCOMPARE(QSettings(home.File(), QSettings::IniFormat).value("window/place").toString(),
                 QString("left"));
        // QSettings locks through a file of this name while it writes. Neither that nor a
        // temporary file may remain, which the exact listing below confirms.
        QVERIFY(!QFile::exists(home.File() + ".lock"));
        QCOMPARE(QDir(home.Folder()).entryList(QDir::Files), QStringList{"morvane.conf"});
    }

    // A damaged file is kept aside, unchanged, with one line; the game starts with sound on
    // and writes a fresh file when the player chooses.
    void damagedFileIsKeptAside() {
        ConfigHome home;
        const QByteArray damaged("[sound]\nmuted=banana\n");
        WriteFile(home.File(), damaged);
        // ignoreMessage has to come before the call that warns, here the first Muted(). It takes
        // one matching message and fails the test if none comes.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: .*/morvane\\.conf was damaged \\(sound/"
                                                "muted is neither true nor false\\); it is kept "
                                                "as .*morvane\\.conf\\.damaged-.* and the "
                                                "settings start afresh$"));
        QVERIFY(!Settings.Muted());
        QCOMPARE(damagedCopies(home).size(), 1);
        QCOMPARE(contents(home.Folder() + "/" + damagedCopies(home).first()), damaged);
        // The damaged file was moved, not copied, so its path is free for the fresh one.
        QVERIFY(!QFile::exists(home.File()));

        Settings.SetMuted(true);
        QVERIFY(ReadSettings(home.File()).muted);
        // Still one copy: saving the new choice sets nothing else aside.
        QCOMPARE(damagedCopies(home).size(), 1);
    }

    // A file the game cannot read is left alone: the choice holds for the session, one line.
    void unreadableFileIsLeftAlone() {
        ConfigHome home;
        QVERIFY(QDir().mkpath(home.File()));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: .*/morvane\\.conf cannot be read \\(not "
                                                "a plain file\\); it is left as it is and the "
                                                "settings hold for this session only$"));
        QVERIFY(!Settings.Muted());
        // None of these choices can be saved, yet the one line announced above has to do for all
        // of them.
        Settings.SetMuted(true);
        QVERIFY(Settings.Muted());
        Settings.SetMuted(false);
        Settings.SetMuted(true);
        QVERIFY(Settings.Muted());
        QVERIFY(QFileInfo(home.File()).isDir());
        QVERIFY(damagedCopies(home).isEmpty());
    }

    // Nowhere to write: one line, and the choice holds for the session.
    void unwritableFolder() {
        ConfigHome home;
        // A plain file in the folder's place keeps the folder from being made, for root as well.
        WriteFile(home.Folder(), "a file where the folder should be");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: cannot save the settings in .*/"
                                                "morvane\\.conf \\(the folder cannot be made\\); "
                                                "sound stays off for this session only$"));
        Settings.SetMuted(true);
        QVERIFY(Settings.Muted());
        Settings.SetMuted(false);
        QVERIFY(!Settings.Muted());
        QCOMPARE(contents(home.Folder()), QByteArray("a file where the folder should be"));
    }

    // A good file in a folder that cannot be written: it reads as it is, and each choice that
    // cannot be saved says so once, never that the file cannot be read.
    void readOnlyFolder() {
        ConfigHome home;
        WriteFile(home.File(), "[sound]\nmuted=false\n");
        // Without the execute bit nobody could enter the folder and reach the file in it. The bits
        // for others let in a user who does not own it.
        const QFile::Permissions readAndEnter =
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(home.Folder() + "/..", readAndEnter | QFile::WriteOwner));
        // Without write permission no file can be created, renamed or removed in the folder,
        // though those in it can still be read.
        QVERIFY(QFile::setPermissions(home.Folder(), readAndEnter));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: cannot save the settings in .*/"
                                                "morvane\\.conf \\(it cannot be written\\); "
                                                "sound stays off for this session only$"));
        {
            // Root passes over permission bits, so the checks need this scope. It ends before the
            // permissions are given back below.
            WithoutRootPowers notRoot;
            QVERIFY(!Settings.Muted());
            Settings.SetMuted(true);
            QVERIFY(Settings.Muted());
            Settings.SetMuted(false);
            QVERIFY(!Settings.Muted());
            // The second time sound goes off unsaved; the line announced above covers one message
            // only.
            Settings.SetMuted(true);
            QVERIFY(Settings.Muted());
        }
        QVERIFY(QFile::setPermissions(home.Folder(), readAndEnter | QFile::WriteOwner));
        QCOMPARE(contents(home.File()), QByteArray("[sound]\nmuted=false\n"));
        QCOMPARE(QDir(home.Folder()).entryList(QDir::Files), QStringList{"morvane.conf"});
    }

    // A damaged file in a folder that cannot be written stays as it is, and the line says why.
    void damagedFileInAReadOnlyFolder() {
        ConfigHome home;
        const QByteArray damaged("[sound]\nmuted=banana\n");
        WriteFile(home.File(), damaged);
        const QFile::Permissions readAndEnter =
            QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
        QVERIFY(QFile::setPermissions(home.Folder() + "/..", readAndEnter | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(home.Folder(), readAndEnter));
        // The brackets hold two reasons, first what is wrong with the contents and then why the
        // file could not be moved aside.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: .*/morvane\\.conf is damaged \\(sound/"
                                                "muted is neither true nor false, not allowed to "
                                                "write there\\) and cannot be kept aside; it is "
                                                "left as it is and the settings hold for this "
                                                "session only$"));
        {
            WithoutRootPowers notRoot;
            QVERIFY(!Settings.Muted());
            // The choice must not be written over the damaged file, whose bytes are compared
            // below.
            Settings.SetMuted(true);
            QVERIFY(Settings.Muted());
        }
        QVERIFY(QFile::setPermissions(home.Folder(), readAndEnter | QFile::WriteOwner));
        QCOMPARE(contents(home.File()), damaged);
        QVERIFY(damagedCopies(home).isEmpty());
    }
};

// The test class is declared in this source file, so the output of moc has to be included after
// it.
QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
