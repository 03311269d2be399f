// Games through the real menu and playground windows. A playground closed by its frame in
// the middle of a game ends that game and returns to the menu. A thousand games, each
// opened from the menu, started, lost and dismissed, leave nothing behind, and resident
// memory stays flat once the program has warmed up.
#include "TestSupport.h"
#include "uMenue.h"

#include "Application.h"

#include <QFile>
#include <QTest>
#include <unistd.h>

namespace {
constexpr int kGames = 1000;
constexpr int kWarmGame = 50;
constexpr qint64 kAllowedGrowth = 5 * 1024 * 1024;

qint64 residentBytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly)) qFatal("cannot read /proc/self/statm");
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}

void startInTheMiddle(TForm1 *form) {
    MovePointerTo(form, kPlaygroundMiddle);
    QTest::mouseMove(form, kPlaygroundMiddle);
    ClickPlayground(form, kPlaygroundMiddle);
}

// Runs inside the playground's modal loop: one game as a player plays it. Games differ in
// length (more balls join) and in how they are lost (touch or leaving the playground); the
// message is dismissed inside.
void playOneGame(TForm1 *form, int game) {
    startInTheMiddle(form);
    QTest::keyClick(form, 'g'); // god mode while a few seconds pass
    SchedulerTesting::AdvanceTime(1000 * (game % 12));
    QTest::keyClick(form, 'g');
    if (game % 2)
        LoseByLeaving(form);
    else
        LoseByTouch(GameState.Balls[std::size_t(game % GameState.BallCount)]);
}
} // namespace

class ManyGamesTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { StartLikeTheProgram(); }

    void closingMidGameReturnsToTheMenu() {
        ResetGameState();
        TForm2 menu(nullptr);
        menu.show();
        MessageBoxCatcher messages;
        struct {
            int balls = -1, seconds = -1, armed = -1;
            bool visible = true, clock = true;
        } closed;
        VisitPlayground(&menu, [&](TForm1 *form) {
            startInTheMiddle(form);
            QTest::keyClick(form, 'g');
            SchedulerTesting::AdvanceTime(7000);
            CloseByFrame(form);
            closed = {GameState.BallCount, GameState.Seconds, SchedulerTesting::ArmedTimers(),
                      form->isVisible(), form->Zeit->Enabled()};
        }); // returns: the modal call ended
        QVERIFY(!closed.visible);
        QCOMPARE(closed.balls, 0);
        QCOMPARE(closed.seconds, 0);
        QVERIFY(!closed.clock);
        QCOMPARE(closed.armed, 0); // no ball runs on
        QCoreApplication::processEvents();
        QCOMPARE(TKugel::Alive(), 0);
        QVERIFY(menu.findChildren<TForm1 *>().isEmpty());
        QVERIFY(GameState.Form1.isNull());

        // The next playground starts a game as usual.
        int balls = 0;
        QString caption;
        VisitPlayground(&menu, [&](TForm1 *form) {
            startInTheMiddle(form);
            balls = GameState.BallCount;
            SchedulerTesting::AdvanceTime(1000);
            caption = form->Caption();
            CloseByFrame(form);
        });
        QCOMPARE(balls, 5);
        QCOMPARE(caption, QString("Time: 1sec Objects: 5"));
        QVERIFY(messages.seen.isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(TKugel::Alive(), 0);
        ResetGameState();
    }

    void thousandGamesLeaveNothingBehind() {
        ResetGameState();
        TForm2 menu(nullptr);
        menu.show();
        MessageBoxCatcher messages;
        qint64 warm = 0, last = 0;
        for (int game = 1; game <= kGames; ++game) {
            VisitPlayground(&menu, [game](TForm1 *form) { playOneGame(form, game); });
            QCOMPARE(messages.seen.size(), game);
            QVERIFY(messages.seen.last().text.startsWith("You managed it for "));
            QCoreApplication::processEvents(); // what the menu's loop does next
            QCOMPARE(TKugel::Alive(), 0);
            QVERIFY(menu.findChildren<TForm1 *>().isEmpty());
            QVERIFY(GameState.Form1.isNull());
            QCOMPARE(SchedulerTesting::ArmedTimers(), 0);
            if (game == kWarmGame) warm = residentBytes();
            if (game == kGames) last = residentBytes();
        }
        qInfo("resident memory after game %d: %lld KiB, after game %d: %lld KiB (%+lld KiB)",
              kWarmGame, warm / 1024, kGames, last / 1024, (last - warm) / 1024);
#if defined(__SANITIZE_ADDRESS__)
        QSKIP("the address sanitizer keeps freed memory in quarantine, so resident memory "
              "grows by design; the instance counts above were checked");
#endif
        QVERIFY2(qAbs(last - warm) <= kAllowedGrowth,
                 qPrintable(QString("grew by %1 KiB").arg((last - warm) / 1024)));
    }
};

QTEST_MAIN(ManyGamesTest)
#include "tst_many_games.moc"
