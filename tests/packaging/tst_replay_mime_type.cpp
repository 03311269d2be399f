// The type of replay files as a desktop knows it: the game's shared-mime-info file, compiled
// by update-mime-database as a package's installation does, without a complaint, names replay
// files by their ending and by their first bytes, whatever their name; and the desktop entry
// opens that type.
#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString kType = "application/x-morvane-replay";
// The first bytes of every replay, and a little after them.
const QByteArray kReplayStart = QByteArray("\x89MORVRP\n\x01\x00\x00\x00", 12);

QString &compileError() {
    static QString error;
    return error;
}

// A data folder holding only the game's type, compiled; the environment points there before
// Qt first reads types.
void compileTheType(const QString &folder) {
    qputenv("XDG_DATA_DIRS", folder.toLocal8Bit());
    qputenv("XDG_DATA_HOME", (folder + "/home").toLocal8Bit());
    QDir().mkpath(folder + "/mime/packages");
    QFile::copy(MORVANE_MIME_FILE, folder + "/mime/packages/morvane.xml");
    QProcess update;
    update.start("update-mime-database", {folder + "/mime"});
    if (!update.waitForFinished(30'000) || update.exitCode() != 0)
        compileError() = "update-mime-database failed: " + update.readAllStandardError();
    else if (const QByteArray said = update.readAllStandardError(); !said.isEmpty())
        compileError() = "update-mime-database complains: " + QString::fromLocal8Bit(said);
}
} // namespace

class ReplayMimeTypeTest : public QObject {
    Q_OBJECT

  private slots:
    void compiles() { QVERIFY2(compileError().isEmpty(), qPrintable(compileError())); }

    void namesReplayFiles_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("replay");
        QTest::newRow("by ending and bytes") << "game.morvane-replay" << kReplayStart << true;
        QTest::newRow("by bytes alone") << "from-a-friend" << kReplayStart << true;
        QTest::newRow("by bytes, another ending") << "game.bin" << kReplayStart << true;
        QTest::newRow("other bytes") << "notes" << QByteArray("\x89PNG\r\n\x1a\n", 8) << false;
        QTest::newRow("the magic cut short") << "part" << kReplayStart.left(5) << false;
    }
    void namesReplayFiles() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, replay);
        const QTemporaryDir dir;
        QFile file(dir.path() + "/" + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const QMimeType type = QMimeDatabase().mimeTypeForFile(file.fileName());
        QCOMPARE(type.name() == kType, replay);
        if (replay) QCOMPARE(type.comment(), QString("Morvane replay"));
    }

    // A file manager opens the type with the game, handing it the file.
    void theDesktopEntryOpensIt() {
        QFile entry(MORVANE_DESKTOP_FILE);
        QVERIFY(entry.open(QIODevice::ReadOnly | QIODevice::Text));
        const QStringList lines = QString::fromUtf8(entry.readAll()).split('\n');
        QVERIFY(lines.contains("Exec=morvane %f"));
        const QStringList types = lines.filter(QRegularExpression("^MimeType="));
        QCOMPARE(types.size(), 1);
        QVERIFY(types.first().mid(9).split(';').contains(kType));
    }
};

int main(int argc, char *argv[]) {
    const QTemporaryDir folder;
    compileTheType(folder.path());
    QCoreApplication application(argc, argv);
    ReplayMimeTypeTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_replay_mime_type.moc"
