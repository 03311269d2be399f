// The translation catalogues against the sources: lupdate reads the texts the game shows
// into a copy of each catalogue, and every one of them must be there, translated and
// finished, with no message left over from a text the game no longer has. A translation
// keeps the placeholders of its text (%1, %2), or a number would go missing from the screen.
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

namespace {
const QString kLupdate = LUPDATE;
const QString kSourceDir = MORVANE_SOURCE_DIR;
// Where the game's texts are: lupdate looks through these folders of the sources.
const QStringList kTextFolders = {"app", "game", "platform", "server"};
constexpr int kPatienceMilliseconds = 60'000;

QStringList placeholders(const QString &text) {
    QStringList found;
    static const QRegularExpression marker("%(\\d+|n)");
    for (const QRegularExpressionMatch &match : marker.globalMatch(text))
        found << match.captured();
    found.sort();
    found.removeDuplicates();
    return found;
}

// The translation the reader stands at: its text, or each of its plural forms.
QStringList translationForms(QXmlStreamReader &xml) {
    QStringList forms;
    QString text;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::Characters)
            text += xml.text();
        else if (token == QXmlStreamReader::StartElement && xml.name() == u"numerusform")
            forms << xml.readElementText();
        else if (token == QXmlStreamReader::EndElement && xml.name() == u"translation")
            break;
    }
    return forms.isEmpty() ? QStringList{text} : forms;
}

// What is wrong with the catalogue at path once lupdate has brought it up to date with
// the sources in folders under root; empty when nothing is.
QStringList problemsOf(const QString &root, const QStringList &folders, const QString &path) {
    const QTemporaryDir work;
    const QString copy = work.filePath(QFileInfo(path).fileName());
    if (!QFile::copy(path, copy)) return {"cannot copy " + path};
    QProcess lupdate;
    lupdate.setWorkingDirectory(root);
    lupdate.setProcessChannelMode(QProcess::ForwardedOutputChannel); // its notes are no verdict
    lupdate.start(kLupdate, QStringList{"-silent", "-locations", "none"} + folders +
                                QStringList{"-ts", copy});
    if (!lupdate.waitForFinished(kPatienceMilliseconds)) {
        lupdate.kill();
        lupdate.waitForFinished();
        return {"lupdate did not finish"};
    }
    if (lupdate.exitStatus() != QProcess::NormalExit || lupdate.exitCode() != 0)
        return {QString("lupdate failed with %1").arg(lupdate.exitCode())};

    QFile file(copy);
    if (!file.open(QIODevice::ReadOnly)) return {"cannot read the updated " + copy};
    QStringList problems;
    QXmlStreamReader xml(&file);
    QString context, source;
    int messages = 0;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"name") {
            context = xml.readElementText();
        } else if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            ++messages;
            const QString type = xml.attributes().value("type").toString();
            const QStringList forms = translationForms(xml);
            const QString where = QString("%1 \"%2\"").arg(context, source);
            if (type == "unfinished")
                problems << where + ": not translated (new or unfinished)";
            else if (type == "vanished" || type == "obsolete")
                problems << where + ": no longer in the sources";
            else if (forms.contains(QString()))
                problems << where + ": empty translation";
            else
                for (const QString &form : forms)
                    if (placeholders(form) != placeholders(source))
                        problems << where + ": the translation has other placeholders: " + form;
        }
    }
    if (xml.hasError()) problems << "not a readable catalogue: " + xml.errorString();
    if (messages == 0) problems << "no messages at all";
    return problems;
}

// A catalogue and a source file written for one row of the fixture.
struct Fixture {
    QTemporaryDir root;
    QString catalogue;

    Fixture(const QByteArray &source, const QByteArray &messages) {
        QDir(root.path()).mkpath("src");
        QFile code(root.filePath("src/probe.cpp"));
        code.open(QIODevice::WriteOnly);
        code.write(source);
        catalogue = root.filePath("probe_de.ts");
        QFile ts(catalogue);
        ts.open(QIODevice::WriteOnly);
        ts.write("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n"
                 "<TS version=\"2.1\" language=\"de_DE\">\n<context>\n<name>Probe</name>\n" +
                 messages + "</context>\n</TS>\n");
    }
};
} // namespace

class CataloguesTest : public StrictTest {
    Q_OBJECT

  private slots:
    void everyTextTranslated_data() {
        QTest::addColumn<QString>("catalogue");
        const QStringList catalogues = QString(MORVANE_TS_FILES).split(',', Qt::SkipEmptyParts);
        QCOMPARE(catalogues.size(), 6); // de fr es it pl pt_BR
        for (const QString &path : catalogues)
            QTest::newRow(qPrintable(QFileInfo(path).baseName())) << path;
    }
    void everyTextTranslated() {
        QFETCH(QString, catalogue);
        const QStringList problems = problemsOf(kSourceDir, kTextFolders, catalogue);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
    }

    // The check itself, on a small source file and catalogue: each fault is found.
    void faultsFound_data() {
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("messages");
        QTest::addColumn<QString>("problem");
        const QByteArray oneText = "#include <QCoreApplication>\n"
                                   "QString t() { return QCoreApplication::translate(\"Probe\", "
                                   "\"Time: %1sec\"); }\n";
        const QByteArray translated = "<message><source>Time: %1sec</source>"
                                      "<translation>Zeit: %1 Sek.</translation></message>\n";
        QTest::newRow("all well") << oneText << translated << QString();
        QTest::newRow("new text") << oneText << QByteArray() << "not translated";
        QTest::newRow("unfinished")
            << oneText
            << QByteArray("<message><source>Time: %1sec</source>"
                          "<translation type=\"unfinished\">Zeit: %1</translation></message>\n")
            << "not translated";
        QTest::newRow("text gone")
            << QByteArray("int x;\n") << translated << "no longer in the sources";
        QTest::newRow("placeholder lost")
            << oneText
            << QByteArray("<message><source>Time: %1sec</source>"
                          "<translation>Zeit</translation></message>\n")
            << "other placeholders";
        // A text that counts has a form for each plural of the language, each with the count.
        const QByteArray counted = "#include <QCoreApplication>\n"
                                   "QString t(int n) { return QCoreApplication::translate("
                                   "\"Probe\", \"Held %nsec\", nullptr, n); }\n";
        QTest::newRow("plural forms")
            << counted
            << QByteArray("<message numerus=\"yes\"><source>Held %nsec</source><translation>"
                          "<numerusform>%n Sekunde</numerusform>"
                          "<numerusform>%n Sekunden</numerusform></translation></message>\n")
            << QString();
        QTest::newRow("plural form without the count")
            << counted
            << QByteArray("<message numerus=\"yes\"><source>Held %nsec</source><translation>"
                          "<numerusform>eine Sekunde</numerusform>"
                          "<numerusform>%n Sekunden</numerusform></translation></message>\n")
            << "other placeholders";
        QTest::newRow("plural form empty")
            << counted
            << QByteArray("<message numerus=\"yes\"><source>Held %nsec</source><translation>"
                          "<numerusform>%n Sekunde</numerusform>"
                          "<numerusform></numerusform></translation></message>\n")
            << "empty translation";
    }
    void faultsFound() {
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, messages);
        QFETCH(QString, problem);
        Fixture fixture(source, messages);
        const QStringList problems = problemsOf(fixture.root.path(), {"src"}, fixture.catalogue);
        if (problem.isEmpty()) {
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        } else {
            QCOMPARE(problems.size(), 1);
            QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
        }
    }
};

QTEST_GUILESS_MAIN(CataloguesTest)
#include "tst_catalogues.moc"
