// The program's command line, run as a player would type it: --help and --version answer
// on standard output even without a display; anything the game does not take gets one line
// on standard error and exit code 2, before any window opens (an opened menu would keep the
// program running until the test gives up on it).
#include "TestSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kProgram = MORVANE_BINARY;
const QString kName = QFileInfo(kProgram).fileName();
constexpr int kPatienceMilliseconds = 10'000;

struct Outcome {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program; with a platform, Qt's offscreen one, else none at all: no display, so
// that anything needing one fails. Its runtime folder is its own, private as Qt wants it.
Outcome run(const QStringList &arguments, bool withPlatform) {
    const QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_ALL", "LC_MESSAGES"})
        environment.remove(name);
    environment.insert("LANG", "C.UTF-8"); // the texts as written
    if (withPlatform) environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(kProgram, arguments);
    if (!process.waitForFinished(kPatienceMilliseconds)) {
        process.kill();
        process.waitForFinished();
        QTest::qFail("the program was still running: it started the game", __FILE__, __LINE__);
        return {};
    }
    if (process.exitStatus() != QProcess::NormalExit) {
        QTest::qFail("the program crashed", __FILE__, __LINE__);
        return {};
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
}
} // namespace

class CommandLineTest : public StrictTest {
    Q_OBJECT

  private slots:
    void helpAndVersionNeedNoDisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("answer"); // a pattern for all of standard output
        const QString help = QString("Usage: \\S*%1 \\[options\\] \\[FILE\\]\\n"
                                     "Morvane, a little mouse-skill game: [^\\n]*\\n[^\\n]*\\n\\n"
                                     "Options:\\n"
                                     "  -h, --help +Displays this help\\.\\n"
                                     "  -v, --version +Displays the version\\.\\n"
                                     "  --mute +Starts without sound \\(m switches it on\\)\\.\\n"
                                     "  --verify <FILE> +Plays a replay again [^\\n]*\\n"
                                     "( {10,}[^\\n]*\\n)*"
                                     "  --server <URL> +Takes part in the world table [^\\n]*\\n"
                                     "( {10,}[^\\n]*\\n)*"
                                     "  --player <NAME> +The name on the world table [^\\n]*\\n"
                                     "\\nArguments:\\n"
                                     "  FILE +A replay to watch [^\\n]*\\n"
                                     "( {10,}[^\\n]*\\n)*")
                                 .arg(kName);
        const QString version = QRegularExpression::escape(kName + " " + MORVANE_VERSION + "\n");
        QTest::newRow("--help") << QStringList{"--help"} << help;
        QTest::newRow("-h") << QStringList{"-h"} << help;
        QTest::newRow("--version") << QStringList{"--version"} << version;
        QTest::newRow("-v") << QStringList{"-v"} << version;
        // Qt's own options are no mistake, whatever the platform will make of them.
        QTest::newRow("beside Qt's own options")
            << QStringList{"-display",   ":99", "-style=Fusion", "-reverse",
                           "--platform", "xcb", "--version"}
            << version;
        QTest::newRow("--mute is taken") << QStringList{"--mute", "--version"} << version;
        QTest::newRow("--server and --player are taken")
            << QStringList{"--server", "https://example.org", "--player", "Zoë", "--version"}
            << version;
    }
    void helpAndVersionNeedNoDisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, answer);
        const Outcome outcome = run(arguments, false);
        QCOMPARE(outcome.exitCode, 0);
        QVERIFY2(QRegularExpression("^" + answer + "$").match(outcome.out).hasMatch(),
                 qPrintable(outcome.out));
        QCOMPARE(outcome.err, QString());
    }

    void anythingElseIsRefusedInOneLine_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("withPlatform");
        QTest::addColumn<QString>("complaint");
        // Decided before a display is opened, so the same without one.
        for (const bool withPlatform : {true, false}) {
            const char *const display = withPlatform ? "offscreen" : "no display";
            QTest::addRow("unknown option, %s", display)
                << QStringList{"--bogus"} << withPlatform << "Unknown option 'bogus'.";
            QTest::addRow("unknown letter, %s", display)
                << QStringList{"-x"} << withPlatform << "Unknown option 'x'.";
            // One argument is a replay to watch; a second is one too many.
            QTest::addRow("two arguments, %s", display)
                << QStringList{"a.morvane-replay", "level2"} << withPlatform
                << "Unexpected argument 'level2'.";
            QTest::addRow("beside Qt's own options, %s", display)
                << QStringList{"-style", "Fusion", "-display", ":99", "--bogus"} << withPlatform
                << "Unknown option 'bogus'.";
            QTest::addRow("a value missing, %s", display)
                << QStringList{"-platform"} << withPlatform << "Missing value after '-platform'.";
        }
        // Qt takes its own options (here the platform, as there is no display); the rest
        // is still refused. What this platform does not take is refused once it is open.
        QTest::newRow("after Qt's own option")
            << QStringList{"-platform", "offscreen", "a.morvane-replay", "level2"} << false
            << "Unexpected argument 'level2'.";
        QTest::newRow("Qt's option of another platform")
            << QStringList{"-platform", "offscreen", "-display", ":99"} << false
            << "Unknown option 'display'.";
    }
    void anythingElseIsRefusedInOneLine() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, withPlatform);
        QFETCH(QString, complaint);
        const Outcome outcome = run(arguments, withPlatform);
        QCOMPARE(outcome.exitCode, 2);
        QCOMPARE(outcome.out, QString());
        QCOMPARE(outcome.err, QString("%1: %2 Try '%1 --help'.\n").arg(kName, complaint));
    }
};

QTEST_MAIN(CommandLineTest)
#include "tst_command_line.moc"
