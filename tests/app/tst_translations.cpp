// The game in the player's language. Each run of this suite starts in the language that
// MORVANE_TEST_LANGUAGE names (set into LANGUAGE before the application reads its locale;
// "C" runs with LC_ALL=C and no LANGUAGE): the program's start picks the catalogue built
// into it, and the menu, the playground and the best times show their texts in it; in C
// nothing changes from the English the game is written in. In every language the menu's
// labels fit their boxes at both their sizes.
#include "TestSupport.h"

#include "Application.h"
#include "GameState.h"
#include "Program.h"
#include "StandInReplay.h"
#include "WorldTable.h"
#include "uBestTimes.h"
#include "uMain.h"
#include "uMenue.h"
#include "uReplayViewer.h"
#include "uWorldTable.h"

#include <QCheckBox>

#include <QApplication>
#include <QFontMetrics>
#include <QTest>
#include <QTranslator>

namespace {
struct Texts {
    QString menuCaption, start, exit, idleCaption, bestTimes, bestTime, caption, loss, help,
        watchLast, replayCaption, paused, lossAfterOne;
};

// The texts as a player sees them, written out here rather than read from the catalogues.
const QMap<QString, Texts> kExpected = {
    {"C",
     {"Morvane, a little mouse-ability-game", "Start A New Game", "Exit",
      "Click on Playground to start !", "Best times", "Best time: 42sec", "Time: 7sec Objects: 3",
      "You managed it for 7sec ...", "Displays this help.", "Watch the last game",
      "Replay - Time: 7sec Objects: 3", "Paused: Space plays on", "You managed it for 1sec ..."}},
    {"de",
     {"Morvane, ein kleines Maus-Geschicklichkeitsspiel", "Neues Spiel", "Beenden",
      "Zum Starten ins Spielfeld klicken!", "Bestzeiten", "Bestzeit: 42 Sek.",
      "Zeit: 7 Sek.  Objekte: 3", "Du hast 7 Sekunden durchgehalten ...", "Zeigt diese Hilfe an.",
      "Letztes Spiel ansehen", "Aufzeichnung - Zeit: 7 Sek.  Objekte: 3",
      "Pause: Leertaste spielt weiter", "Du hast 1 Sekunde durchgehalten ..."}},
    {"fr",
     {"Morvane, un petit jeu d’adresse à la souris", "Nouvelle partie", "Quitter",
      "Cliquez sur le terrain pour commencer !", "Meilleurs temps", "Meilleur temps : 42 s",
      "Temps : 7 s  Objets : 3", "Vous avez tenu 7 secondes ...", "Affiche cette aide.",
      "Revoir la dernière partie", "Replay - Temps : 7 s  Objets : 3",
      "En pause : Espace pour reprendre", "Vous avez tenu 1 seconde ..."}},
};

const QStringList kLanguages = {"de", "fr", "es", "it", "pl", "pt_BR"};

QString language() {
    return QString::fromLocal8Bit(qgetenv("MORVANE_TEST_LANGUAGE"));
}
} // namespace

class TranslationsTest : public StrictTest {
    Q_OBJECT

  private slots:
    void windowsInThePlayersLanguage() {
        QVERIFY2(kExpected.contains(language()), "MORVANE_TEST_LANGUAGE names no known run");
        const Texts expected = kExpected[language()];
        ResetGameState();
        Application.MainForm = nullptr;
        QByteArray name = "tst_translations";
        char *argv[] = {name.data(), nullptr};
        int argc = 1;
        QVERIFY(!StartProgram(argc, argv).has_value()); // started, not ended
        std::unique_ptr<TForm2> menu(Form2);
        QCOMPARE(menu->windowTitle(), expected.menuCaption);
        QCOMPARE(menu->Label1()->text(), expected.start);
        QCOMPARE(menu->Label2()->text(), expected.exit);
        QCOMPARE(menu->LastGameLabel()->text(), expected.watchLast);
        {
            TForm1 playground(menu.get());
            QCOMPARE(playground.windowTitle(), expected.idleCaption);
            QCOMPARE(TForm1::tr("Time: %1sec Objects: %2").arg(7).arg(3), expected.caption);
            QCOMPARE(TForm1::tr("You managed it for %nsec ...", nullptr, 7), expected.loss);
            QCOMPARE(TForm1::tr("You managed it for %nsec ...", nullptr, 1), expected.lossAfterOne);
        }
        {
            TBestTimesForm table(menu.get());
            QCOMPARE(table.windowTitle(), expected.bestTimes);
        }
        QCOMPARE(TForm2::tr("Best time: %1sec").arg(42), expected.bestTime);
        QCOMPARE(QCoreApplication::translate("CommandLine", "Displays this help."), expected.help);
        // The viewer's caption is the game's, after the word for a replay.
        QCOMPARE(TReplayViewer::tr("Replay - %1")
                     .arg(TForm1::tr("Time: %1sec Objects: %2").arg(7).arg(3)),
                 expected.replayCaption);
        QCOMPARE(TReplayViewer::tr("Paused: Space plays on"), expected.paused);
        Form2 = nullptr;
        ResetGameState();
    }

    // Every catalogue in turn, and English, whatever the run's language: the labels' texts
    // fit their boxes resting (20 point bold) and under the pointer (25 point bold), and the
    // best-time line fits with a four-hour game's seconds.
    void labelsFit_data() {
        QTest::addColumn<QString>("catalogue");
        QTest::newRow("en") << QString();
        for (const QString &language : kLanguages)
            QTest::newRow(qPrintable(language)) << language;
    }
    void labelsFit() {
        QFETCH(QString, catalogue);
        // The run's own language is set aside for this: only the catalogue of the row.
        const QList<QTranslator *> installed = qApp->findChildren<QTranslator *>();
        for (QTranslator *t : installed)
            QCoreApplication::removeTranslator(t);
        QTranslator translator;
        if (!catalogue.isEmpty()) {
            QVERIFY(translator.load(":/i18n/morvane_" + catalogue + ".qm"));
            QVERIFY(QCoreApplication::installTranslator(&translator));
        }
        {
            TForm2 menu(nullptr);
            if (!catalogue.isEmpty()) QVERIFY(menu.Label1()->text() != "Start A New Game");
            for (TLabel *label : {menu.Label1(), menu.Label2()}) {
                for (int points : {20, 25}) {
                    QFont font = label->font();
                    font.setBold(true);
                    font.setPointSize(points);
                    const int width = QFontMetrics(font).horizontalAdvance(label->text());
                    QVERIFY2(width <= label->width(),
                             qPrintable(QString("\"%1\" at %2 points is %3 wide in a box of %4")
                                            .arg(label->text())
                                            .arg(points)
                                            .arg(width)
                                            .arg(label->width())));
                }
            }
            QFont font = menu.BestTimeLabel()->font();
            font.setBold(true);
            const QString line = TForm2::tr("New best time: %1sec !").arg(15000);
            const int width = QFontMetrics(font).horizontalAdvance(line);
            QVERIFY2(width <= menu.BestTimeLabel()->width(),
                     qPrintable(QString("\"%1\" is %2 wide").arg(line).arg(width)));
            const TLabel *watch = menu.LastGameLabel();
            const int watchWidth = QFontMetrics(watch->font()).horizontalAdvance(watch->text());
            QVERIFY2(watchWidth <= watch->width(),
                     qPrintable(QString("\"%1\" is %2 wide in a box of %3")
                                    .arg(watch->text())
                                    .arg(watchWidth)
                                    .arg(watch->width())));
        }
        {
            const TForm2 menu(nullptr);
            const TLabel *world = menu.WorldLabel();
            QVERIFY(QFontMetrics(world->font()).horizontalAdvance(world->text()) <= world->width());
            // The world table's window: each line in its box, the sentence of what is sent
            // and a status with runs waiting within theirs.
            TWorldTableForm window(nullptr);
            for (const QWidget *line : window.findChildren<QWidget *>()) {
                const auto *label = qobject_cast<const QLabel *>(line);
                const auto *box = qobject_cast<const QCheckBox *>(line);
                if (!label && !box) continue;
                const QString text = label ? label->text() : box->text();
                const QFontMetrics metrics(line->font());
                const int room = box ? line->width() - 24 : line->width();
                const QRect needed =
                    label && label->wordWrap()
                        ? metrics.boundingRect(QRect(0, 0, room, 1000), Qt::TextWordWrap, text)
                        : QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
                QVERIFY2(needed.width() <= room && needed.height() <= line->height(),
                         qPrintable(QString("\"%1\" needs %2x%3 in a box of %4x%5")
                                        .arg(text)
                                        .arg(needed.width())
                                        .arg(needed.height())
                                        .arg(room)
                                        .arg(line->height())));
            }
            const QString status =
                TWorldTable::tr("The world table does not answer; results wait and go later.") +
                " " + TWorldTableForm::tr("%n run(s) waiting to be sent.", nullptr, 12);
            const QRect needed = QFontMetrics(window.StatusLabel()->font())
                                     .boundingRect(QRect(0, 0, window.StatusLabel()->width(), 1000),
                                                   Qt::TextWordWrap, status);
            QVERIFY2(needed.height() <= window.StatusLabel()->height(),
                     qPrintable(QString("\"%1\" is %2 high").arg(status).arg(needed.height())));
        }
        {
            // The viewer's strip, with a four-hour game's seconds where a number goes.
            TReplayViewer viewer(nullptr, StandInReplay(3, 5));
            const TLabel *strip = viewer.MessageLabel();
            const QFontMetrics metrics(strip->font());
            const QString texts[] = {
                TReplayViewer::tr("Space, Left, Right, +, -, Home, Escape"),
                TReplayViewer::tr("Paused: Space plays on"),
                TReplayViewer::tr("Not as recorded from second %1.").arg(15000),
                TReplayViewer::tr("The game was closed at %1sec.").arg(15000),
                TForm1::tr("You managed it for %nsec ...", nullptr, 15000)};
            for (const QString &text : texts)
                QVERIFY2(metrics.horizontalAdvance(text) <= strip->width(),
                         qPrintable(QString("\"%1\" is %2 wide in a strip of %3")
                                        .arg(text)
                                        .arg(metrics.horizontalAdvance(text))
                                        .arg(strip->width())));
        }
        QCoreApplication::removeTranslator(&translator);
        for (QTranslator *t : installed)
            QCoreApplication::installTranslator(t);
    }
};

int main(int argc, char **argv) {
    // The language is read from the environment once, when the application starts.
    if (language() == "C") {
        qputenv("LC_ALL", "C");
        qunsetenv("LANGUAGE");
    } else {
        qputenv("LANGUAGE", qgetenv("MORVANE_TEST_LANGUAGE"));
    }
    QApplication app(argc, argv);
    TranslationsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_translations.moc"
