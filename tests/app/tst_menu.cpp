// Program start and the menu: the window and its labels, the hover effect through real
// pointer events, the modal playground each "Start A New Game" opens, the best time under
// the labels and the table it opens, and the end of the program by "Exit" or by the close
// button.
#include "TestSupport.h"

#include "Application.h"
#include "BestTimes.h"
#include "Effects.h"
#include "Icon.h"
#include "OpenAlSound.h"
#include "Program.h"
#include "Settings.h"
#include "uBestTimes.h"
#include "uMenue.h"
#include "uReplayViewer.h"

#include <QAccessible>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QIcon>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QWindow>

namespace {
const QString kMenuCaption = "Morvane, a little mouse-ability-game";
const QString kIdleCaption = "Click on Playground to start !";

// Points in the menu's client area: on one label only, and on neither.
const QPoint kOnStart(252, 100);
const QPoint kOnExit(244, 170);
const QPoint kOnNothing(246, 260);

// The pointer as the window system moves it: the menu's widgets get enter and leave.
void pointAt(TForm *form, QPoint p) {
    QTest::mouseMove(form->windowHandle(), p);
}

// A click as the window system delivers it, so that a window blocked by a modal one
// does not get it.
void clickAt(TForm *form, QPoint p) {
    pointAt(form, p);
    QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, p);
}

struct FontState {
    bool bold;
    int points;
    bool operator==(const FontState &) const = default;
};

FontState fontOf(const QLabel *label) {
    return {label->font().bold(), label->font().pointSize()};
}

char *toString(const FontState &state) {
    return QTest::toString(QString("%1 %2").arg(state.bold ? "bold" : "regular").arg(state.points));
}

// Centred up to the few pixels of a window frame.
bool isCentredOnScreen(const QWidget *window) {
    const QPointF offset = QRectF(window->frameGeometry()).center() -
                           QRectF(window->screen()->availableGeometry()).center();
    return qAbs(offset.x()) <= 4 && qAbs(offset.y()) <= 4;
}

// The program as main starts it, up to the event loop, with the pointer resting on an
// empty spot of the shown menu and the timers on the manual clock.
class StartedProgram {
  public:
    // With the given options on the command line.
    explicit StartedProgram(const QList<QByteArray> &options = {}) {
        ResetGameState();
        SchedulerTesting::UseManualClock(true);
        Application.MainForm = nullptr;
        QList<QByteArray> arguments = QList<QByteArray>{"tst_menu"} + options;
        std::vector<char *> argv;
        for (QByteArray &argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        int argc = int(arguments.size());
        if (StartProgram(argc, argv.data())) qFatal("the program did not start");
        menu = Form2;
        menu->show();
        if (!QTest::qWaitForWindowExposed(menu)) qFatal("the menu was never shown");
        // The first move brings the pointer into the window, the next one to the spot.
        pointAt(menu, kOnNothing + QPoint(1, 1));
        pointAt(menu, kOnNothing);
    }
    ~StartedProgram() {
        ResetGameState();
        delete menu;
        Form2 = nullptr;
        Application.MainForm = nullptr;
        SchedulerTesting::UseManualClock(false);
    }
    StartedProgram(const StartedProgram &) = delete;
    StartedProgram &operator=(const StartedProgram &) = delete;

    // One game of the given seconds from the menu, lost by leaving the playground; the
    // message is dismissed at once.
    void playGame(int seconds) {
        VisitPlayground(menu, [seconds](TForm1 *form) { PlayGame(form, seconds); });
    }

    TForm2 *menu;
};

// A window as assistive technology reads it: its role and its name.
QString readByAssistiveTechnology(QWidget *window) {
    const QAccessibleInterface *a = QAccessible::queryAccessibleInterface(window);
    if (!a) return "(nothing)";
    const QString role = a->role() == QAccessible::Window   ? "frame"
                         : a->role() == QAccessible::Dialog ? "dialog"
                                                            : QString("role %1").arg(a->role());
    return role + ": " + a->text(QAccessible::Name);
}

// The best-time line as the player sees it: empty when it is hidden.
QString shownBestTime(const TForm2 *menu) {
    return menu->BestTimeLabel()->isVisible() ? menu->BestTimeLabel()->text() : QString();
}
} // namespace

class MenuTest : public StrictTest {
    Q_OBJECT

  private slots:
    void startSetsTitleIconAndMainWindow() {
        StartedProgram program;
        QCOMPARE(Application.Title, QString("Mor-Vane"));
        QVERIFY(Application.MainFormOnTaskBar);
        QCOMPARE(Application.MainForm, program.menu);
        QCOMPARE(QGuiApplication::desktopFileName(), QString("morvane"));

        // The icon is drawn from its SVG by Qt's plugins: playground, a ball, the marker.
        const QIcon icon(kIconResource);
        QVERIFY(!icon.isNull());
        const QImage picture = icon.pixmap(64, 64).toImage();
        QCOMPARE(picture.size(), QSize(64, 64));
        QCOMPARE(picture.pixelColor(32, 50), QColor(0xc0, 0xc0, 0xc0));
        QCOMPARE(picture.pixelColor(16, 16), QColor(0x00, 0xff, 0x00));
        QCOMPARE(picture.pixelColor(32, 32), QColor(0xff, 0x00, 0x00));

        // Every window shows it, the playgrounds too.
        QCOMPARE(QApplication::windowIcon().pixmap(64, 64).toImage(), picture);
        QCOMPARE(program.menu->windowIcon().pixmap(64, 64).toImage(), picture);
        VisitPlayground(program.menu, [&](TForm1 *form) {
            QCOMPARE(form->windowIcon().pixmap(64, 64).toImage(), picture);
            form->Close();
        });
    }

    void menuWindow() {
        StartedProgram program;
        TForm2 *menu = program.menu;
        QCOMPARE(menu->windowTitle(), kMenuCaption);
        QCOMPARE(QSize(menu->ClientWidth(), menu->ClientHeight()), QSize(493, 292));
        QCOMPARE(menu->size(), QSize(493, 292));
        QCOMPARE(menu->minimumSize(), menu->maximumSize()); // a fixed dialog frame
        QVERIFY(!(menu->windowFlags() & Qt::WindowMaximizeButtonHint));
        QVERIFY(isCentredOnScreen(menu));
        QCOMPARE(menu->Color(), clWhite);
        QCOMPARE(menu->grab().toImage().pixelColor(246, 20), QColor(Qt::white));
        QCOMPARE(menu->font().family(), QString("Tahoma"));
        QCOMPARE(menu->font().pointSize(), 8);
        QCOMPARE(QFontInfo(menu->font()).family(), QString("DejaVu Sans"));
    }

    void labels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("geometry");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("Label1") << "Label1" << QRect(8, 72, 489, 57) << "Start A New Game"
                                << QColor(0x00, 0xff, 0x00);
        QTest::newRow("Label2") << "Label2" << QRect(4, 127, 481, 71) << "Exit"
                                << QColor(0xff, 0x00, 0x00);
    }
    void labels() {
        QFETCH(QString, name);
        QFETCH(QRect, geometry);
        QFETCH(QString, caption);
        QFETCH(QColor, colour);
        StartedProgram program;
        auto *label = program.menu->findChild<TLabel *>(name);
        QVERIFY(label);
        QCOMPARE(label->geometry(), geometry);
        QCOMPARE(label->text(), caption);
        QCOMPARE(label->palette().color(QPalette::WindowText), colour);
        QCOMPARE(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        QVERIFY(!label->wordWrap());
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(label->font().family(), QString("Segoe Print"));
        QCOMPARE(QFontInfo(label->font()).family(), QString("Comic Neue"));
        QCOMPARE(fontOf(label), (FontState{true, 20}));
    }

    // Each row walks one label through the pointer's moves: on, off, on again.
    void hoverChangesTheFont_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("moves");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<int>("points");
        for (const char *name : {"Label1", "Label2"}) {
            QTest::addRow("%s at start", name) << name << 0 << true << 20;
            QTest::addRow("%s after enter", name) << name << 1 << true << 25;
            QTest::addRow("%s after leave", name) << name << 2 << false << 20;
            QTest::addRow("%s entered again", name) << name << 3 << true << 25;
        }
    }
    void hoverChangesTheFont() {
        QFETCH(QString, name);
        QFETCH(int, moves);
        QFETCH(bool, bold);
        QFETCH(int, points);
        StartedProgram program;
        TLabel *label = program.menu->findChild<TLabel *>(name);
        TLabel *other =
            label == program.menu->Label1() ? program.menu->Label2() : program.menu->Label1();
        const QPoint on = label == program.menu->Label1() ? kOnStart : kOnExit;
        for (int move = 1; move <= moves; ++move)
            pointAt(program.menu, move % 2 ? on : kOnNothing);
        QCOMPARE(fontOf(label), (FontState{bold, points}));
        QCOMPARE(fontOf(other), (FontState{true, 20}));
    }

    // The painted text stays inside the visible part of its label, centred in the label.
    void textFitsCentred_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        for (const char *name : {"Label1", "Label2"})
            for (const char *state : {"at rest", "hovered", "left"})
                QTest::addRow("%s %s", name, state) << name << state;
        for (const char *state : {"best time", "new best"})
            QTest::addRow("BestTimeLabel %s", state) << "BestTimeLabel" << state;
    }
    void textFitsCentred() {
        QFETCH(QString, name);
        QFETCH(QString, state);
        DataHome home;
        if (state == "best time") WriteFile(home.File(), BestTimesText({99999}));
        StartedProgram program;
        if (state == "new best") program.playGame(12);
        TLabel *label = program.menu->findChild<TLabel *>(name);
        if (state == "hovered" || state == "left") program.menu->Label1MouseEnter(label);
        if (state == "left") program.menu->Label1MouseLeave(label);

        const QRect visible = label->geometry() & program.menu->rect();
        const QImage shot = program.menu->grab(visible).toImage();
        const QColor text = label->palette().color(QPalette::WindowText);
        QRect ink;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                if (shot.pixelColor(x, y) != QColor(Qt::white)) ink |= QRect(x, y, 1, 1);
        QVERIFY(!ink.isEmpty());
        QVERIFY2(ink.left() > 0 && ink.top() > 0 && ink.right() < shot.width() - 1 &&
                     ink.bottom() < shot.height() - 1,
                 qPrintable(QString("text touches the edge: ink %1,%2 %3x%4 in %5x%6")
                                .arg(ink.x())
                                .arg(ink.y())
                                .arg(ink.width())
                                .arg(ink.height())
                                .arg(shot.width())
                                .arg(shot.height())));
        const int leftMargin = ink.left();
        const int rightMargin = label->width() - 1 - ink.right();
        QVERIFY2(qAbs(leftMargin - rightMargin) <= 3,
                 qPrintable(QString("margins %1 and %2").arg(leftMargin).arg(rightMargin)));
        // Solid strokes in the label's own colour, not a blur of it.
        bool solid = false;
        for (int y = ink.top(); y <= ink.bottom() && !solid; ++y)
            for (int x = ink.left(); x <= ink.right() && !solid; ++x)
                solid = shot.pixelColor(x, y) == text;
        QVERIFY(solid);
    }

    void startANewGameOpensAFreshIdlePlaygroundModally() {
        StartedProgram program;
        QPointer<TForm1> previous;
        for (int visit = 1; visit <= 2; ++visit) {
            struct {
                QPointer<TForm1> form;
                QString caption;
                bool current = false, fresh = false, ownedByMenu = false;
                bool shownModal = false, idle = false, centred = false, menuReacted = true;
            } seen;
            VisitPlayground(program.menu, [&](TForm1 *form) {
                seen.form = form;
                seen.current = GameState.Form1 == form;
                seen.fresh = form != previous.data();
                seen.ownedByMenu = form->parentWidget() == program.menu;
                seen.caption = form->windowTitle();
                seen.shownModal =
                    form->isVisible() && form->Modal() && QApplication::activeModalWidget() == form;
                seen.idle = GameState.BallCount == 0 && !form->Zeit->Enabled();
                seen.centred = isCentredOnScreen(form);
                // The menu is inert: neither hover nor "Start A New Game" nor "Exit" work.
                const FontState start = fontOf(program.menu->Label1());
                const FontState exit = fontOf(program.menu->Label2());
                clickAt(program.menu, kOnExit);
                clickAt(program.menu, kOnStart);
                seen.menuReacted = !program.menu->isVisible() || GameState.Form1 != form ||
                                   fontOf(program.menu->Label1()) != start ||
                                   fontOf(program.menu->Label2()) != exit;
                form->Close();
            });
            QVERIFY(seen.current);
            QVERIFY(seen.fresh);
            QVERIFY(seen.ownedByMenu);
            QCOMPARE(seen.caption, kIdleCaption);
            QVERIFY(seen.shownModal);
            QVERIFY(seen.idle);
            QVERIFY(seen.centred);
            QVERIFY(!seen.menuReacted);
            QVERIFY(program.menu->isVisible());
            // A closed playground is released, and the game holds no reference to it.
            ReleaseDeferred();
            QVERIFY(!seen.form);
            QVERIFY(!GameState.Form1);
            previous = seen.form;
        }
        QVERIFY(program.menu->findChildren<TForm1 *>().isEmpty());
    }

    void lossMessageIsTitledWithTheApplicationTitle() {
        StartedProgram program;
        MessageBoxCatcher messages;
        bool playing = false;
        VisitPlayground(program.menu, [&](TForm1 *form) {
            ClickPlayground(form);
            playing = GameState.BallCount == 5;
            LoseByLeaving(form); // the balls notice; the playground closes
            if (form->isVisible()) form->Close();
        });
        QVERIFY(playing);
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].title, QString("Mor-Vane"));
        QCOMPARE(messages.seen[0].text, QString("You managed it for 0sec ..."));
        ReleaseDeferred();
        QVERIFY(!GameState.Form1); // the closed playground is gone
        QVERIFY(program.menu->isVisible());
    }

    // The best time stands under the two labels, smaller, in the same hand; a missing or
    // empty table shows nothing there.
    void bestTimeLine_data() {
        QTest::addColumn<QList<int>>("table");
        QTest::addColumn<QString>("line");
        QTest::newRow("no best times") << QList<int>{} << "";
        QTest::newRow("one") << QList<int>{0} << "Best time: 0sec";
        QTest::newRow("several") << QList<int>{12, 87, 40} << "Best time: 87sec";
    }
    void bestTimeLine() {
        QFETCH(QList<int>, table);
        QFETCH(QString, line);
        DataHome home;
        if (!table.isEmpty()) WriteFile(home.File(), BestTimesText(table));
        StartedProgram program;
        QCOMPARE(shownBestTime(program.menu), line);
        const TLabel *label = program.menu->BestTimeLabel();
        QCOMPARE(label->geometry(), QRect(4, 204, 485, 30));
        QVERIFY(label->geometry().top() >= program.menu->Label2()->geometry().bottom());
        QVERIFY(program.menu->rect().contains(label->geometry()));
        QCOMPARE(label->font().family(), QString("Segoe Print"));
        QVERIFY(label->font().pointSize() < program.menu->Label1()->font().pointSize());
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(!label->geometry().contains(kOnNothing)); // the pointer rests off it
    }

    // After each game the line shows the best time again, and says so when that game set it.
    void bestTimeLineAfterGames() {
        DataHome home;
        WriteFile(home.File(), BestTimesText({10}));
        StartedProgram program;
        QStringList lines{shownBestTime(program.menu)};
        program.playGame(7); // not the best
        lines.append(shownBestTime(program.menu));
        program.playGame(15); // the best
        lines.append(shownBestTime(program.menu));
        VisitPlayground(program.menu, [](TForm1 *form) { form->Close(); }); // no game
        lines.append(shownBestTime(program.menu));
        VisitPlayground(program.menu, [](TForm1 *form) { // closed mid-game
            ClickPlayground(form);
            PassSeconds(form, 20);
            form->Close();
        });
        lines.append(shownBestTime(program.menu));
        program.playGame(15); // as long as the best, but later
        lines.append(shownBestTime(program.menu));
        program.playGame(16);
        lines.append(shownBestTime(program.menu));
        QCOMPARE(lines,
                 (QStringList{"Best time: 10sec", "Best time: 10sec", "New best time: 15sec !",
                              "Best time: 15sec", "Best time: 15sec", "Best time: 15sec",
                              "New best time: 16sec !"}));
    }

    // A damaged file at start, beside a lock file a copy left long ago: the start says so in
    // one line, shows no best time and changes nothing on disk; the first game's write keeps
    // the file aside, takes the lock over and makes a new table.
    void damagedFileAtStart() {
        DataHome home;
        const QByteArray damaged = "{\"version\": 1, \"bestTimes\": [";
        WriteFile(home.File(), damaged);
        WriteFile(home.File() + ".lock", "");
        QFile lock(home.File() + ".lock");
        QVERIFY(lock.open(QIODevice::ReadWrite) &&
                lock.setFileTime(QDateTime::currentDateTime().addSecs(-5),
                                 QFileDevice::FileModificationTime));
        lock.close();
        const QStringList before = QDir(home.Folder()).entryList(QDir::Files);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: .*/best-times\\.json is damaged \\(not "
                                                "JSON: .*\\); the best times start empty, and it "
                                                "is kept aside when a result is saved$"));
        StartedProgram program;
        QCOMPARE(shownBestTime(program.menu), QString());
        QCOMPARE(QDir(home.Folder()).entryList(QDir::Files), before);

        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: .*/best-times\\.json was damaged \\(not "
                                                "JSON: .*\\); it is kept as .*"));
        program.playGame(3);
        QCOMPARE(shownBestTime(program.menu), QString("New best time: 3sec !"));
        QCOMPARE(ReadBestTimes(home.File()).entries.size(), 1);
        const QStringList aside =
            QDir(home.Folder()).entryList({"best-times.json.damaged-*"}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(home.Folder() + "/" + aside[0]);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), damaged);
        QVERIFY(!QFileInfo::exists(home.File() + ".lock"));
    }

    // A click on the line opens the table in a window of its own, modally; it goes once
    // closed.
    void bestTimeLineOpensTheTable() {
        DataHome home;
        WriteFile(home.File(), BestTimesText({12, 87, 40}));
        StartedProgram program;
        struct {
            QPointer<TBestTimesForm> window;
            bool modal = false, ownedByMenu = false;
            QStringList seconds;
        } seen;
        InsideModal<TBestTimesForm>(
            [&] { clickAt(program.menu, program.menu->BestTimeLabel()->geometry().center()); },
            [&](TBestTimesForm *window) {
                seen.window = window;
                seen.modal = window->isVisible() && window->Modal();
                seen.ownedByMenu = window->parentWidget() == program.menu;
                for (int row = 0; row < window->Grid()->RowCount(); ++row)
                    seen.seconds.append(window->Grid()->Cell(1, row));
                QTest::keyClick(window, Qt::Key_Escape);
            });
        QVERIFY(seen.modal);
        QVERIFY(seen.ownedByMenu);
        QCOMPARE(seen.seconds, (QStringList{"87", "40", "12"}));
        ReleaseDeferred();
        QVERIFY(!seen.window);
        QVERIFY(program.menu->isVisible());
    }

    // Ctrl+N and Ctrl+H do what the labels do (the table opens also before there is a best
    // time); Escape, which also dismisses the loss message, does nothing, however long held.
    void keyboard() {
        const DataHome home; // no best time yet
        StartedProgram program;
        QVERIFY(QTest::qWaitForWindowActive(program.menu));
        bool idlePlayground = false, table = false;
        InsideModal<TForm1>([&] { QTest::keyClick(program.menu, Qt::Key_N, Qt::ControlModifier); },
                            [&](TForm1 *form) {
                                idlePlayground =
                                    GameState.Form1 == form && GameState.BallCount == 0;
                                form->Close();
                            });
        QVERIFY(idlePlayground);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == program.menu, 2000);
        InsideModal<TBestTimesForm>(
            [&] { QTest::keyClick(program.menu, Qt::Key_H, Qt::ControlModifier); },
            [&](TBestTimesForm *window) {
                table = window->parentWidget() == program.menu && window->Grid()->RowCount() == 0;
                window->Close();
            });
        QVERIFY(table);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == program.menu, 2000);
        for (int repeat = 0; repeat < 10; ++repeat)
            QTest::sendKeyEvent(QTest::KeyAction::Press, program.menu, Qt::Key_Escape, "\x1b", {});
        QTest::keyRelease(program.menu, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(program.menu->isVisible());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // The two labels and the best-time line are buttons for assistive technology, named by
    // their text, whose press action does what a click does.
    void labelsAreButtonsForAssistiveTechnology() {
        const DataHome home;
        WriteFile(home.File(), BestTimesText({37}));
        StartedProgram program;
        QAccessibleInterface *menu = QAccessible::queryAccessibleInterface(program.menu);
        QVERIFY(menu);
        const auto button = [&](TLabel *label, const QString &name) -> QAccessibleInterface * {
            QAccessibleInterface *a = QAccessible::queryAccessibleInterface(label);
            if (!a || a->role() != QAccessible::Button || a->text(QAccessible::Name) != name ||
                menu->indexOfChild(a) < 0 || !a->actionInterface() ||
                !a->actionInterface()->actionNames().contains(
                    QAccessibleActionInterface::pressAction()))
                return nullptr;
            return a;
        };
        QAccessibleInterface *start = button(program.menu->Label1(), "Start A New Game");
        QAccessibleInterface *exit = button(program.menu->Label2(), "Exit");
        QAccessibleInterface *best = button(program.menu->BestTimeLabel(), "Best time: 37sec");
        QVERIFY(start);
        QVERIFY(exit);
        QVERIFY(best);
        const QString press = QAccessibleActionInterface::pressAction();

        bool playground = false, table = false;
        InsideModal<TForm1>([&] { start->actionInterface()->doAction(press); },
                            [&](TForm1 *form) {
                                playground = GameState.Form1 == form;
                                form->Close();
                            });
        QVERIFY(playground);
        InsideModal<TBestTimesForm>([&] { best->actionInterface()->doAction(press); },
                                    [&](TBestTimesForm *window) {
                                        table = window->Grid()->RowCount() == 1;
                                        window->Close();
                                    });
        QVERIFY(table);
        // "Exit" ends the program's event loop, as it runs.
        QTimer::singleShot(0, program.menu, [&] { exit->actionInterface()->doAction(press); });
        const LoopGuard guard(std::chrono::seconds(10), [] { QCoreApplication::exit(99); });
        QCOMPARE(Application.Run(), 0);
        QVERIFY(!program.menu->isVisible());
    }

    // Every window reads as a window named by its caption, also as the caption changes: the
    // menu as the program's frame, the windows it opens as its dialogs.
    void windowsAreFramesAndDialogsForAssistiveTechnology() {
        DataHome home;
        StartedProgram program;
        QCOMPARE(readByAssistiveTechnology(program.menu),
                 QString("frame: Morvane, a little mouse-ability-game"));
        QStringList playground, table, viewer;
        MessageBoxCatcher messages;
        VisitPlayground(program.menu, [&](TForm1 *form) {
            playground.append(readByAssistiveTechnology(form));
            ClickPlayground(form);
            QTest::keyClick(form, 'g');
            SchedulerTesting::AdvanceTime(1000);
            playground.append(readByAssistiveTechnology(form));
            SchedulerTesting::AdvanceTime(1100);
            playground.append(readByAssistiveTechnology(form));
            QTest::keyClick(form, 'g');
            LoseByLeaving(form);
        });
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(playground,
                 (QStringList{"dialog: Click on Playground to start !",
                              "dialog: Time: 1sec Objects: 5", "dialog: Time: 2sec Objects: 5"}));
        InsideModal<TBestTimesForm>(
            [&] { QTest::keyClick(program.menu, Qt::Key_H, Qt::ControlModifier); },
            [&](TBestTimesForm *window) {
                table.append(readByAssistiveTechnology(window));
                window->Close();
            });
        QCOMPARE(table, QStringList{"dialog: Best times"});
        InsideModal<TReplayViewer>(
            [&] { clickAt(program.menu, program.menu->LastGameLabel()->geometry().center()); },
            [&](TReplayViewer *window) {
                viewer.append(readByAssistiveTechnology(window));
                QTest::keyClick(window, Qt::Key_Right);
                viewer.append(readByAssistiveTechnology(window));
                window->Close();
            });
        QCOMPARE(viewer, (QStringList{"dialog: Replay - Time: 0sec Objects: 5",
                                      "dialog: Replay - Time: 2sec Objects: 5"}));
        ReleaseDeferred();
    }

    // The line to watch the last game shows once a game has been played and its replay is
    // kept; a click opens the viewer on it, modally, from the start of that game.
    void lastGameLineWatchesTheLastGame() {
        DataHome home;
        StartedProgram program;
        QVERIFY(!program.menu->LastGameLabel()->isVisible());
        // Two seconds in god mode, which no ball can end; the last game is kept all the same.
        MessageBoxCatcher messages;
        VisitPlayground(program.menu, [](TForm1 *form) {
            ClickPlayground(form);
            QTest::keyClick(form, 'g');
            SchedulerTesting::AdvanceTime(2100);
            QTest::keyClick(form, 'g');
            LoseByLeaving(form);
        });
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY(program.menu->LastGameLabel()->isVisible());
        QVERIFY(!BestTimes.LastGameReplayPath().isEmpty());
        QVERIFY(program.menu->rect().contains(program.menu->LastGameLabel()->geometry()));
        QVERIFY(!program.menu->LastGameLabel()->geometry().intersects(
            program.menu->SoundButton()->geometry()));
        struct {
            QPointer<TReplayViewer> window;
            bool modal = false, ownedByMenu = false;
            QString caption, later;
        } seen;
        InsideModal<TReplayViewer>(
            [&] { clickAt(program.menu, program.menu->LastGameLabel()->geometry().center()); },
            [&](TReplayViewer *window) {
                seen.window = window;
                seen.modal = window->isVisible() && window->Modal();
                seen.ownedByMenu = window->parentWidget() == program.menu;
                seen.caption = window->Caption();
                QTest::keyClick(window, Qt::Key_End); // no key of the viewer's
                QTest::keyClick(window, Qt::Key_Right);
                seen.later = window->Caption();
                QTest::keyClick(window, Qt::Key_Escape);
            });
        QVERIFY(seen.modal);
        QVERIFY(seen.ownedByMenu);
        QCOMPARE(seen.caption, QString("Replay - Time: 0sec Objects: 5"));
        QCOMPARE(seen.later, QString("Replay - Time: 2sec Objects: 5"));
        ReleaseDeferred();
        QVERIFY(!seen.window);
        QVERIFY(program.menu->isVisible());
    }

    // Each click on the line opens the viewer, also one that comes within the double-click
    // interval of the click before, the viewer closed at once in between.
    void everyClickOnTheLastGameLineWatches_data() {
        QTest::addColumn<int>("after"); // milliseconds from the first click
        QTest::addColumn<int>("doubleClicks");
        QTest::newRow("a click of its own") << -1 << 0;
        QTest::newRow("within the double-click interval")
            << QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2 << 1;
    }
    void everyClickOnTheLastGameLineWatches() {
        QFETCH(int, after);
        QFETCH(int, doubleClicks);
        DataHome home;
        StartedProgram program;
        MessageBoxCatcher messages;
        VisitPlayground(program.menu, [](TForm1 *form) {
            ClickPlayground(form);
            SchedulerTesting::AdvanceTime(1100);
            LoseByLeaving(form);
        });
        TLabel *line = program.menu->LastGameLabel();
        QVERIFY(line->isVisible());
        const DoubleClicks seen(line);
        int opened = 0;
        for (int click : {-1, after})
            InsideModal<TReplayViewer>(
                [&] { ClickThroughWindow(line, line->rect().center(), click); },
                [&](TReplayViewer *viewer) {
                    ++opened;
                    CloseByFrame(viewer);
                });
        QCOMPARE(seen.count, doubleClicks);
        QCOMPARE(opened, 2);
        ReleaseDeferred();
    }

    // However a visit ends, the menu that opened the playground has the focus again.
    void menuHasTheFocusAfterEveryVisit_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("closed mid-game") << "closed mid-game";
        QTest::newRow("lost") << "lost";
    }
    void menuHasTheFocusAfterEveryVisit() {
        QFETCH(QString, how);
        StartedProgram program;
        QVERIFY(QTest::qWaitForWindowActive(program.menu));
        MessageBoxCatcher messages;
        bool playgroundTookTheFocus = false, playing = false;
        VisitPlayground(program.menu, [&](TForm1 *form) {
            playgroundTookTheFocus = QTest::qWaitForWindowActive(form);
            ClickPlayground(form);
            playing = GameState.BallCount == 5;
            if (how == "lost") LoseByLeaving(form); // the message, then the playground closes
            if (form->isVisible()) form->Close();
        });
        QVERIFY(playgroundTookTheFocus);
        QVERIFY(playing);
        QCOMPARE(messages.seen.size(), how == "lost" ? 1 : 0);
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == program.menu, 2000);
    }

    void godModeAndRandomColoursSurviveANewVisit() {
        StartedProgram program;
        VisitPlayground(program.menu, [](TForm1 *form) {
            QTest::keyClick(form, 'g');
            QTest::keyClick(form, 'c');
            form->Close();
        });
        bool godMode = false, randomColours = false;
        QString caption;
        VisitPlayground(program.menu, [&](TForm1 *form) {
            godMode = GameState.GodMode;
            randomColours = GameState.RandomColours;
            caption = form->windowTitle();
            form->Close();
        });
        QVERIFY(godMode);
        QVERIFY(randomColours);
        QCOMPARE(caption, kIdleCaption);
    }

    // A speaker in the menu's lower right corner, clear of the labels, shows whether sound is
    // on: waves, or a cross. The window's keys stay with the window.
    void soundSymbol() {
        ConfigHome home;
        StartedProgram program;
        TSpeakerButton *speaker = program.menu->SoundButton();
        QCOMPARE(speaker->geometry(), QRect(457, 256, 28, 28));
        QVERIFY(program.menu->rect().contains(speaker->geometry()));
        for (const TLabel *label : program.menu->findChildren<TLabel *>())
            QVERIFY(!label->geometry().intersects(speaker->geometry()));
        QVERIFY(!speaker->geometry().contains(kOnNothing));
        QCOMPARE(speaker->focusPolicy(), Qt::NoFocus);
        QCOMPARE(speaker->cursor().shape(), Qt::PointingHandCursor);
        QCOMPARE(speaker->accessibleName(), QString("Sound"));
        QVERIFY(speaker->isCheckable());

        const auto look = [&] { return program.menu->grab(speaker->geometry()).toImage(); };
        const QImage on = look();
        QVERIFY(speaker->SoundOn());
        QVERIFY(speaker->toolTip().startsWith("Sound is on."));
        Sound.SetMuted(true);
        const QImage off = look();
        QVERIFY(!speaker->SoundOn());
        QVERIFY(speaker->toolTip().startsWith("Sound is off."));
        QVERIFY(on != off);
        // Drawn in the grey of the best-time line, on the menu's white.
        for (const QImage &image : {on, off}) {
            int ink = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    ink += image.pixelColor(x, y) == QColor(0x40, 0x40, 0x40) ? 1 : 0;
            QVERIFY2(ink > 40, qPrintable(QString("%1 pixels of the symbol's grey").arg(ink)));
            QCOMPARE(image.pixelColor(0, 0), QColor(Qt::white));
        }
    }

    // Each way of switching sound turns it off, then on again, and the settings file follows.
    void switchingSound_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("m in the menu") << "m in the menu";
        QTest::newRow("M in the menu") << "M in the menu";
        QTest::newRow("a click on the speaker") << "click";
        QTest::newRow("m in the playground") << "m in the playground";
    }
    void switchingSound() {
        QFETCH(QString, how);
        ConfigHome home;
        StartedProgram program;
        const auto doIt = [&] {
            if (how == "m in the menu")
                QTest::keyClick(program.menu, 'm');
            else if (how == "M in the menu")
                QTest::keyClick(program.menu, 'M');
            else if (how == "click")
                clickAt(program.menu, program.menu->SoundButton()->geometry().center());
            else
                VisitPlayground(program.menu, [](TForm1 *form) {
                    QTest::keyClick(form, 'm');
                    form->Close();
                });
        };
        QList<bool> muted, symbolOn, saved;
        for (int i = 0; i < 2; ++i) {
            doIt();
            muted.append(Sound.Muted());
            symbolOn.append(program.menu->SoundButton()->SoundOn());
            saved.append(ReadSettings(home.File()).muted);
        }
        QCOMPARE(muted, (QList<bool>{true, false}));
        QCOMPARE(symbolOn, (QList<bool>{false, true}));
        QCOMPARE(saved, (QList<bool>{true, false}));
    }

    // To the game's rules m is a key like any other: the playground repaints, and nothing in
    // the game changes. A held key does not switch on and off as it repeats.
    void mInThePlaygroundIsNoRule() {
        ConfigHome home;
        StartedProgram program;
        SoundRecorder sound;
        MessageBoxCatcher messages;
        QList<QColor> repainted;
        VisitPlayground(program.menu, [&](TForm1 *form) {
            ClickPlayground(form);
            PassSeconds(form, 2);
            const TGameState before = GameState;
            TCanvas *c = form->Canvas;
            c->Brush.Color = clLime;
            c->Rectangle(0, 0, 382, 489);
            QTest::keyClick(form, 'm');
            repainted.append(c->Image().pixelColor(0, 0));
            // Held down, the key repeats: that switches nothing more.
            QKeyEvent repeat(QEvent::KeyPress, Qt::Key_M, {}, "m", true);
            QApplication::sendEvent(form, &repeat);
            QVERIFY(Sound.Muted());
            QCOMPARE(GameState.Seconds, before.Seconds);
            QCOMPARE(GameState.BallCount, before.BallCount);
            QCOMPARE(GameState.GodMode, before.GodMode);
            QCOMPARE(GameState.RandomColours, before.RandomColours);
            QCOMPARE(GameState.HitPending, before.HitPending);
            PassSeconds(form, 3); // a square joins, unheard
            QTest::keyClick(form, 'm');
            LoseByLeaving(form);
        });
        QCOMPARE(repainted, QList<QColor>{QColor(0xc0, 0xc0, 0xc0)});
        QCOMPARE(messages.seen.size(), 1);
        // The first game sets a best time, heard in the menu.
        QCOMPARE(sound.Played(),
                 (QStringList{Effect::GameStart, Effect::LostByLeaving, Effect::NewBestTime}));
    }

    // The sound device (OpenAL Soft's null device here) opens once the menu has been painted,
    // not before: opening it must not hold up the menu.
    void theDeviceOpensOnceTheMenuIsShown() {
        ResetGameState();
        Application.MainForm = nullptr;
        static int argc = 1;
        static char name[] = "tst_menu";
        static char *argv[] = {name, nullptr};
        QVERIFY(!StartProgram(argc, argv).has_value()); // started, not ended
        auto *output = dynamic_cast<TOpenAlSound *>(Sound.Output());
        QVERIFY(output);
        QCoreApplication::processEvents();
        const bool openBefore = output->Settle();
        Form2->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form2));
        QTRY_VERIFY_WITH_TIMEOUT(output->Settle(), 5000);
        QVERIFY(!openBefore);
        delete Form2;
        Form2 = nullptr;
        Application.MainForm = nullptr;
    }

    // "Start A New Game" gets the sound ready for the game's first sound, unless it is muted.
    void aPlaygroundGetsTheSoundReady() {
        StartedProgram program;
        SoundRecorder sound;
        QList<int> prepared{sound.Prepared()};
        for (bool muted : {false, true}) {
            Sound.SetMuted(muted);
            VisitPlayground(program.menu, [](TForm1 *form) { form->Close(); });
            prepared.append(sound.Prepared());
        }
        QVERIFY(prepared[1] > prepared[0]);
        QCOMPARE(prepared[2], prepared[1]);
    }

    // The choice is remembered from one run to the next; --mute silences one run only.
    void soundAtStart_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QByteArray>>("options");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QByteArray>("fileAfter");
        const QByteArray off("[sound]\nmuted=true\n"), on("[sound]\nmuted=false\n");
        QTest::newRow("no settings yet")
            << QByteArray() << QList<QByteArray>{} << false << QByteArray();
        QTest::newRow("sound was switched off") << off << QList<QByteArray>{} << true << off;
        QTest::newRow("and back on") << on << QList<QByteArray>{} << false << on;
        QTest::newRow("--mute") << QByteArray() << QList<QByteArray>{"--mute"} << true
                                << QByteArray();
        QTest::newRow("--mute over sound on") << on << QList<QByteArray>{"--mute"} << true << on;
    }
    void soundAtStart() {
        QFETCH(QByteArray, file);
        QFETCH(QList<QByteArray>, options);
        QFETCH(bool, muted);
        QFETCH(QByteArray, fileAfter);
        ConfigHome home;
        if (!file.isEmpty()) WriteFile(home.File(), file);
        StartedProgram program(options);
        QCOMPARE(Sound.Muted(), muted);
        QCOMPARE(program.menu->SoundButton()->SoundOn(), !muted);
        QFile after(home.File());
        QCOMPARE(after.open(QIODevice::ReadOnly) ? after.readAll() : QByteArray(), fileAfter);
    }

    // A damaged settings file at start: kept aside with one line, and sound is on.
    void damagedSettingsAtStart() {
        ConfigHome home;
        WriteFile(home.File(), "[sound\nmuted=true\n");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: .*/morvane\\.conf was damaged \\(line 1 "
                                                "is no INI line\\); it is kept as .*"));
        StartedProgram program;
        QVERIFY(!Sound.Muted());
        QCOMPARE(QDir(home.Folder()).entryList({"morvane.conf.damaged-*"}).size(), 1);
    }

    // A new best time is heard as the menu shows its line, after the loss; other games end
    // with the loss alone.
    void newBestTimeSoundsWithTheLine() {
        DataHome data;
        WriteFile(data.File(), BestTimesText({10}));
        StartedProgram program;
        SoundRecorder sound;
        program.playGame(7);
        QCOMPARE(sound.Played(),
                 (QStringList{Effect::GameStart, Effect::NewBall, Effect::LostByLeaving}));
        sound.Clear();
        program.playGame(15);
        QCOMPARE(shownBestTime(program.menu), QString("New best time: 15sec !"));
        QCOMPARE(sound.Played(),
                 (QStringList{Effect::GameStart, Effect::NewBall, Effect::NewBall, Effect::NewBall,
                              Effect::LostByLeaving, Effect::NewBestTime}));
    }

    void endingTheMenuEndsTheProgram_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Exit") << "Exit";
        QTest::newRow("close button") << "close button";
        QTest::newRow("Exit after a game") << "Exit after a game";
        QTest::newRow("Ctrl+Q") << "Ctrl+Q";
    }
    void endingTheMenuEndsTheProgram() {
        QFETCH(QString, how);
        StartedProgram program;
        QTimer::singleShot(0, program.menu, [&] {
            if (how == "close button") {
                program.menu->windowHandle()->close(); // as the frame's button asks
            } else if (how == "Ctrl+Q") {
                QTest::keyClick(program.menu, Qt::Key_Q, Qt::ControlModifier);
            } else { // Exit, at once or once a visit to the playground is over
                if (how == "Exit after a game")
                    VisitPlayground(program.menu, [](TForm1 *form) { form->Close(); });
                clickAt(program.menu, kOnExit);
            }
        });
        const LoopGuard guard(std::chrono::seconds(10), [] { QCoreApplication::exit(99); });
        QCOMPARE(Application.Run(), 0);
        QVERIFY(!program.menu->isVisible());
    }
};

QTEST_MAIN(MenuTest)
#include "tst_menu.moc"
