/*
 * Checks how configuration text becomes server options at three depths: ParseServerConfig turns
 * text into --key=value arguments, ParseServerOptions reads such a list, and LoadServerOptions
 * takes a whole command line and finds the file through --config. The damaged rows go through both
 * the first and the last, so a message about the text and the one about the file are held to the
 * same wording. Write supplies the files, in temporary folders that go when the test function
 * ends.
 */
#include "ServerConfig.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// /etc/morvane-server.conf: every option has its key, the command line wins, and a damaged
// file stops the server with the line at fault rather than starting it on half its settings.
class ConfigTest : public QObject {
    Q_OBJECT
  private Q_SLOTS:
    void everyOption();
    void damaged_data();
    void damaged();
    void commandLineWins();
    void unreadableFile();
};

namespace {

// qFatal ends the whole run here, because QVERIFY contains a plain return and cannot stand in a
// function that returns a value. The QFile closes as the function returns, so the text is written
// out before the caller hands the path on.
QString Write(const QTemporaryDir &folder, const QByteArray &text) {
    const QString path = folder.filePath("morvane-server.conf");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

void ConfigTest::everyOption() {
    // Also the file the package installs: each of its keys, commented out, is a setting.
    QFile installed(MORVANE_SERVER_CONF);
    QVERIFY(installed.open(QIODevice::ReadOnly));
    QString error;
    QByteArray uncommented;
    // The hash must touch the key: "#lease = 60" matches and loses its first character, while
    // prose such as "# the world table" has a space there and stays a comment.
    const QRegularExpression setting(QStringLiteral("^#[a-z-]+ = "));
    for (QByteArray line : installed.readAll().split('\n')) {
        if (setting.match(QString::fromUtf8(line)).hasMatch()) line = line.mid(1);
        uncommented += line + '\n';
    }
    const QStringList fromPackage = ParseServerConfig(uncommented, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The lines differ in shape as well as in key: a comment, a blank line, no spaces around the
    // equals sign, spaces at both ends, a CRLF ending. "verifiers = 5\r\n" must still give 5.
    const QByteArray text = "# the world table\n"
                            "\n"
                            "listen = [::1]:9000\n"
                            "  database=sqlite:/var/lib/morvane-server/x.sqlite  \n"
                            "verifiers = 5\r\n"
                            "verifier-program = /opt/v\n"
                            "header-timeout = 7\n"
                            "lease = 60\n"
                            "trusted-proxy = 127.0.0.1, ::1\n"
                            "verifier-only = yes\n";
    const QStringList arguments = ParseServerConfig(text, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const ParsedOptions parsed = ParseServerOptions(QStringList{"morvane-server"} + arguments);
    QCOMPARE(parsed.action, ParsedOptions::Run);
    const ServerOptions &options = parsed.options;
    QCOMPARE(options.host, QString("::1"));
    QCOMPARE(options.port, 9000);
    QCOMPARE(options.database, QString("sqlite:/var/lib/morvane-server/x.sqlite"));
    QCOMPARE(options.verifiers, 5);
    QCOMPARE(options.verifierProgram, QString("/opt/v"));
    // The file gives seconds and the options hold milliseconds, so 7 becomes 7000 and 60 becomes
    // 60000.
    QCOMPARE(options.headerTimeout, std::chrono::milliseconds(7000));
    QCOMPARE(options.lease, std::chrono::milliseconds(60000));
    QCOMPARE(options.trustedProxies, QString("127.0.0.1, ::1"));
    QVERIFY(options.verifierOnly);
    // Every option with a value has its key, in both files.
    for (const char *key : {"listen", "database", "verifiers", "verifier-program", "header-timeout",
                            "lease", "verifier-only"}) {
        const auto has = [&](const QStringList &list) {
            return std::any_of(list.begin(), list.end(), [&](const QString &argument) {
                return argument.startsWith(QStringLiteral("--%1=").arg(key));
            });
        };
        QVERIFY2(has(arguments), key);
        QVERIFY2(has(fromPackage), key);
    }
}

void ConfigTest::damaged_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("errorHas");
    QTest::newRow("no equals sign") << QByteArray("listen 127.0.0.1:1\n") << "line 1: not";
    QTest::newRow("unknown key") << QByteArray("\n\nlisten-to = x\n") << "line 3:";
    QTest::newRow("a key with dashes") << QByteArray("--lease = 5\n") << "line 1:";
    QTest::newRow("the config itself") << QByteArray("config = /etc/x\n") << "line 1:";
    QTest::newRow("help") << QByteArray("help = yes\n") << "line 1:";
    QTest::newRow("empty value") << QByteArray("lease =\n") << "line 1: lease needs a value";
    QTest::newRow("twice") << QByteArray("lease = 5\nlease = 6\n") << "line 2: lease is set twice";
    QTest::newRow("out of range") << QByteArray("verifiers = 65\n") << "line 1: --verifiers";
    QTest::newRow("not a number") << QByteArray("lease = soon\n") << "line 1: --lease";
    QTest::newRow("a proxy by name")
        << QByteArray("trusted-proxy = localhost\n") << "line 1: --trusted-proxy";
    QTest::newRow("bad listen") << QByteArray("listen = nowhere\n") << "line 1: --listen";
    // The rest of the line is one value, not further words of a command line: "5 backup /tmp/x"
    // has to fail as a lease.
    QTest::newRow("a command as a value")
        << QByteArray("lease = 5 backup /tmp/x\n") << "line 1: --lease";
    QTest::newRow("a flag not yes or no")
        << QByteArray("verifier-only = maybe\n") << "line 1: --verifier-only is yes or no";
    // The length is given because the text holds a NUL: nine characters, the NUL and the newline
    // make 11. Without it QByteArray would stop at the NUL and the row would be a valid "lease =
    // 5".
    QTest::newRow("NUL byte") << QByteArray("lease = 5\0\n", 11) << "NUL";
    QTest::newRow("not UTF-8") << QByteArray("database = sqlite:/tmp/\xff\xfe\n") << "UTF-8";
    // One byte over the limit and nothing but hash signs, which as text would be a single comment,
    // so only the size can be at fault.
    QTest::newRow("too large") << QByteArray(serverConfigLimit + 1, '#') << "larger than";
}

void ConfigTest::damaged() {
    QFETCH(QByteArray, text);
    QFETCH(QString, errorHas);
    QString error;
    const QStringList arguments = ParseServerConfig(text, error);
    QVERIFY2(error.contains(errorHas), qPrintable(error));
    // An error comes with no arguments at all, even when good settings stood before the damaged
    // line, as in the row "twice".
    QVERIFY(arguments.isEmpty());

    // The server does not start on it: it says which file and why.
    QTemporaryDir folder;
    const QString path = Write(folder, text);
    const ParsedOptions parsed = LoadServerOptions({"morvane-server", "--config", path});
    QCOMPARE(parsed.action, ParsedOptions::Error);
    QVERIFY2(parsed.error.startsWith(path + ": ") && parsed.error.contains(errorHas),
             qPrintable(parsed.error));
}

void ConfigTest::commandLineWins() {
    QTemporaryDir folder;
    const QString path = Write(folder, "lease = 60\nverifiers = 3\ndatabase = sqlite:/a\n");
    // --verifiers stands before --config and --database after it, so winning cannot depend on the
    // order: verifiers is 1, not 3, and the database is b, not a. Options are spelled both with a
    // space and with an equals sign.
    const ParsedOptions parsed =
        LoadServerOptions({"morvane-server", "--verifiers", "1", "--config=" + path,
                           "--database=sqlite:/b", "admin", "list-runs", "--lease=1"});
    QCOMPARE(parsed.action, ParsedOptions::Run);
    QCOMPARE(parsed.options.verifiers, 1);
    QCOMPARE(parsed.options.database, QString("sqlite:/b"));
    QCOMPARE(parsed.options.lease, std::chrono::milliseconds(60000)); // from the file
    // After the command's word, everything is the command's.
    QCOMPARE(parsed.command, QStringList({"admin", "list-runs", "--lease=1"}));
}

void ConfigTest::unreadableFile() {
    QTemporaryDir folder;
    // The first path does not exist; the second is a directory, which exists but cannot be opened
    // as a file.
    for (const QString &path : {folder.filePath("absent.conf"), folder.path()}) {
        const ParsedOptions parsed = LoadServerOptions({"morvane-server", "--config", path});
        QCOMPARE(parsed.action, ParsedOptions::Error);
        QVERIFY2(parsed.error.startsWith(path + ": "), qPrintable(parsed.error));
    }
}

QTEST_GUILESS_MAIN(ConfigTest)
#include "tst_server_config.moc"
