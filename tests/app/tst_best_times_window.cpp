// The best-times window: its frame and columns, the rows it shows for what the store
// holds, the ten best all in view, its notes for an empty table and for times kept in
// memory only (which follows the store while the window is open), and Escape closing it.
#include "TestSupport.h"

#include "BestTimes.h"
#include "uBestTimes.h"
#include "uReplayViewer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>

namespace {
// The window as the menu opens it, shown.
struct ShownWindow {
    ShownWindow() : window(new TBestTimesForm(nullptr)) {
        window->show();
        if (!QTest::qWaitForWindowExposed(window)) qFatal("the best-times window was never shown");
    }
    ~ShownWindow() { delete window.data(); }
    ShownWindow(const ShownWindow &) = delete;
    ShownWindow &operator=(const ShownWindow &) = delete;

    QStringList row(int r) const {
        QStringList cells;
        for (int c = 0; c < window->Grid()->columnCount(); ++c)
            cells.append(window->Grid()->Cell(c, r));
        return cells;
    }

    QPointer<TBestTimesForm> window;
};

// A table of three: a 30-second game and a 0-second one from the file, and between them a
// game of two seconds played here, whose replay is kept.
void keepAGameToWatch(const DataHome &home) {
    WriteFile(home.File(), BestTimesText({30, 0}));
    {
        PlaygroundFixture playground(5);
        BestTimes.Load(); // as the program's start does
        MessageBoxCatcher messages;
        ClickPlayground(playground.form);
        SchedulerTesting::AdvanceTime(2100);
        LoseByLeaving(playground.form);
        if (messages.seen.size() != 1) qFatal("the game to watch was not lost");
    }
    BestTimes.Load(); // the fixture leaves the store as a fresh program's
}
} // namespace

class BestTimesWindowTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { StartLikeTheProgram(); }
    void init() { ResetGameState(); }

    void window() {
        DataHome home;
        ShownWindow shown;
        TBestTimesForm *window = shown.window;
        QCOMPARE(window->windowTitle(), QString("Best times"));
        QCOMPARE(QSize(window->ClientWidth(), window->ClientHeight()), QSize(400, 260));
        QCOMPARE(window->minimumSize(), window->maximumSize()); // a fixed dialog frame
        QCOMPARE(window->Color(), clWhite);
        const TStringGrid *grid = window->Grid();
        QStringList titles;
        for (int c = 0; c < grid->columnCount(); ++c)
            titles.append(grid->ColumnTitle(c));
        QCOMPARE(titles, (QStringList{"Rank", "Seconds", "Objects", "Date", "Replay"}));
        QVERIFY(window->rect().contains(grid->geometry()));
        QVERIFY(window->rect().contains(window->NoteLabel()->geometry()));
        QVERIFY(!grid->geometry().intersects(window->NoteLabel()->geometry()));
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
    }

    // What the store holds, as rows; the note under them.
    void rows_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("note");
        QTest::newRow("no file") << QByteArray() << QList<QStringList>{} << "No best times yet.";
        QTest::newRow("a table") << QByteArray(R"({"version": 1, "bestTimes": [
                {"seconds": 9, "objects": 6, "date": "2026-03-01T21:07:59+01:00"},
                {"seconds": 64, "objects": 17, "date": "2026-02-28T08:00:00-05:00"},
                {"seconds": 9, "objects": 6, "date": "2026-02-01T12:00:00Z"}]})")
                                 << QList<QStringList>{{"1", "64", "17", "2026-02-28 08:00", ""},
                                                       {"2", "9", "6", "2026-02-01 12:00", ""},
                                                       {"3", "9", "6", "2026-03-01 21:07", ""}}
                                 << "";
    }
    void rows() {
        QFETCH(QByteArray, file);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, note);
        DataHome home;
        if (!file.isEmpty()) WriteFile(home.File(), file);
        BestTimes.Load(); // as the program's start does
        ShownWindow shown;
        QCOMPARE(shown.window->Grid()->RowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r)
            QCOMPARE(shown.row(r), rows[r]);
        QCOMPARE(shown.window->NoteLabel()->text(), note);
    }

    // Ten rows, all in view: no scrolling, the last one whole inside the grid.
    void tenBestAllInView() {
        DataHome home;
        for (int seconds = 100; seconds > 0; seconds -= 10)
            QVERIFY(BestTimes.Record(TBestTimes::Now(seconds, 5 + seconds / 5)) > 0);
        ShownWindow shown;
        const TStringGrid *grid = shown.window->Grid();
        QCOMPARE(grid->RowCount(), 10);
        QCOMPARE(grid->verticalScrollBar()->maximum(), 0);
        QCOMPARE(grid->horizontalScrollBar()->maximum(), 0);
        const int lastBottom = grid->rowViewportPosition(9) + grid->rowHeight(9);
        QVERIFY(lastBottom <= grid->viewport()->height());
        QCOMPARE(shown.row(9).mid(0, 3), (QStringList{"10", "10", "7"}));
    }

    // Nothing could be saved: the session's results show, with a word that they are not kept.
    void timesKeptInMemoryOnly() {
        DataHome home;
        WriteFile(home.Path() + "/plain", "not a folder");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.Path() + "/plain"));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: cannot save the best times in .*"));
        BestTimes.Record(TBestTimes::Now(21, 9));
        BestTimes.Record(TBestTimes::Now(34, 11));
        ShownWindow shown;
        QCOMPARE(shown.window->Grid()->RowCount(), 2);
        QCOMPARE(shown.row(0).mid(0, 3), (QStringList{"1", "34", "11"}));
        QCOMPARE(shown.row(1).mid(0, 3), (QStringList{"2", "21", "9"}));
        QCOMPARE(shown.window->NoteLabel()->text(),
                 QString("Not saved: these times are kept only until you quit."));
    }

    // A result that waits for another copy's lock is "Not saved" while it waits; once it is
    // written in the background, the open window says so.
    void noteFollowsTheStore() {
        DataHome home;
        OtherCopy holder({"--hold", "60000"});
        QVERIFY(holder.Says("held"));
        BestTimes.Record(TBestTimes::Now(21, 9));
        QVERIFY(BestTimes.Unsaved());
        ShownWindow shown;
        QCOMPARE(shown.window->NoteLabel()->text(),
                 QString("Not saved: these times are kept only until you quit."));
        holder.Tell();
        QTRY_COMPARE_WITH_TIMEOUT(shown.window->NoteLabel()->text(), QString(), 10000);
        QCOMPARE(shown.window->Grid()->RowCount(), 1);
        QCOMPARE(shown.row(0).mid(0, 3), (QStringList{"1", "21", "9"}));
        QCOMPARE(SecondsOf(ReadBestTimes(home.File()).entries), QList<int>{21});
        QCOMPARE(holder.EndedWell(), QString());
    }

    // A row whose replay is kept has "Watch", which opens the viewer on it, modally; rows
    // without one have nothing to click.
    void watchTheRowsWithAReplay() {
        DataHome home;
        keepAGameToWatch(home);
        ShownWindow shown;
        TStringGrid *grid = shown.window->Grid();
        QCOMPARE(grid->RowCount(), 3);
        QCOMPARE(shown.row(1).mid(1, 1), QStringList{"2"});
        for (int row : {0, 1, 2}) {
            QCOMPARE(grid->Cell(TBestTimesForm::kReplayColumn, row), row == 1 ? "Watch" : "");
            QCOMPARE(grid->IsLinkCell(TBestTimesForm::kReplayColumn, row), row == 1);
        }
        const auto cellCentre = [grid](int row) {
            return grid->visualItemRect(grid->item(row, TBestTimesForm::kReplayColumn)).center();
        };
        // Nothing to watch on a row without a replay.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(0));
        QVERIFY(!QApplication::activeModalWidget());
        QString caption;
        QPointer<TReplayViewer> viewer;
        SchedulerTesting::UseManualClock(true);
        InsideModal<TReplayViewer>(
            [&] { QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellCentre(1)); },
            [&](TReplayViewer *window) {
                viewer = window;
                QVERIFY(window->parentWidget() == shown.window);
                SchedulerTesting::AdvanceTime(1000);
                caption = window->Caption();
                QTest::keyClick(window, Qt::Key_Escape);
            });
        SchedulerTesting::UseManualClock(false);
        QCOMPARE(caption, QString("Replay - Time: 1sec Objects: 5"));
        ReleaseDeferred();
        QVERIFY(!viewer);
    }

    // Each click on "Watch" opens the viewer, also one that comes within the double-click
    // interval of the click before, the viewer closed at once in between: Qt gives the grid
    // that press as a double click.
    void everyClickOnWatchOpensTheViewer_data() {
        QTest::addColumn<int>("after"); // milliseconds from the first click
        QTest::addColumn<int>("doubleClicks");
        QTest::newRow("a click of its own") << -1 << 0;
        QTest::newRow("within the double-click interval")
            << QGuiApplication::styleHints()->mouseDoubleClickInterval() / 2 << 1;
    }
    void everyClickOnWatchOpensTheViewer() {
        QFETCH(int, after);
        QFETCH(int, doubleClicks);
        DataHome home;
        keepAGameToWatch(home);
        ShownWindow shown;
        TStringGrid *grid = shown.window->Grid();
        QVERIFY(grid->IsLinkCell(TBestTimesForm::kReplayColumn, 1));
        const QPoint watch =
            grid->visualItemRect(grid->item(1, TBestTimesForm::kReplayColumn)).center();
        const DoubleClicks seen(grid->viewport());
        int opened = 0;
        for (int click : {-1, after})
            InsideModal<TReplayViewer>([&] { ClickThroughWindow(grid->viewport(), watch, click); },
                                       [&](TReplayViewer *viewer) {
                                           ++opened;
                                           CloseByFrame(viewer);
                                       });
        QCOMPARE(seen.count, doubleClicks);
        QCOMPARE(opened, 2);
        ReleaseDeferred();
    }

    void escapeClosesAndFrees() {
        DataHome home;
        ShownWindow shown;
        QTest::keyClick(shown.window, 'x');
        QVERIFY(shown.window->isVisible());
        QTest::keyClick(shown.window, Qt::Key_Escape);
        QVERIFY(!shown.window->isVisible());
        ReleaseDeferred();
        QVERIFY(!shown.window);
    }
};

QTEST_MAIN(BestTimesWindowTest)
#include "tst_best_times_window.moc"
