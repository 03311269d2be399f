// Which games enter the best times, through the real playground: a game lost with god
// mode never on counts, one with god mode on at any moment or closed mid-game does not;
// the result is on disk before the loss message shows; the table keeps the ten best, best
// first, the earlier of equal games first.
#include "TestSupport.h"

#include "BestTimes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

namespace {
void typeKeys(TForm1 *form, const QString &keys) {
    for (QChar key : keys)
        QTest::keyClick(form, key.toLatin1());
}

// One game of the given seconds on a fresh playground, lost by leaving; returns the rank
// its result took.
int playGame(int seconds) {
    PlaygroundFixture playground;
    PlayGame(playground.form, seconds);
    return BestTimes.LastRank();
}

} // namespace

class RecordingTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    // Keys typed on the idle playground, keys typed once the game runs, then seven seconds
    // and the end of the game.
    void whichGamesCount_data() {
        QTest::addColumn<QString>("keysBefore");
        QTest::addColumn<QString>("keysDuring");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("recorded");
        QTest::newRow("lost by leaving") << ""
                                         << ""
                                         << "leave" << true;
        QTest::newRow("lost by a touch") << ""
                                         << ""
                                         << "touch" << true;
        QTest::newRow("god mode on at the start") << "g"
                                                  << "g"
                                                  << "leave" << false;
        QTest::newRow("god mode on for a moment") << ""
                                                  << "gg"
                                                  << "leave" << false;
        QTest::newRow("god mode on and off before the start") << "gg"
                                                              << ""
                                                              << "leave" << true;
        QTest::newRow("upper-case G") << ""
                                      << "G"
                                      << "leave" << true;
        QTest::newRow("random colours") << "c"
                                        << "cc"
                                        << "touch" << true;
        QTest::newRow("closed mid-game") << ""
                                         << ""
                                         << "close" << false;
    }
    void whichGamesCount() {
        QFETCH(QString, keysBefore);
        QFETCH(QString, keysDuring);
        QFETCH(QString, end);
        QFETCH(bool, recorded);
        DataHome home;
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        QByteArray onDiskWhileOpen = "(not read)";
        messages.whileOpen = [&] {
            QFile file(home.File());
            onDiskWhileOpen = file.open(QIODevice::ReadOnly) ? file.readAll() : "(no file)";
        };
        typeKeys(playground.form, keysBefore);
        ClickPlayground(playground.form);
        typeKeys(playground.form, keysDuring);
        PassSeconds(playground.form, 7);
        QVERIFY(!GameState.GodMode);
        const QDateTime lostAt = QDateTime::currentDateTime();
        if (end == "leave") LoseByLeaving(playground.form);
        if (end == "touch") LoseByTouch(GameState.Balls[0]);
        if (end == "close") QVERIFY(playground.form->close());
        QCOMPARE(GameState.BallCount, 0);

        if (end == "close") {
            QVERIFY(messages.seen.isEmpty());
        } else {
            QCOMPARE(messages.seen.size(), 1);
            QCOMPARE(messages.seen[0].text, QString("You managed it for 7sec ..."));
            QCOMPARE(messages.seen[0].title, QString("Mor-Vane"));
        }
        const TBestTimesFile file = ReadBestTimes(home.File());
        QCOMPARE(BestTimes.Recorded(), recorded ? 1 : 0);
        if (!recorded) {
            QCOMPARE(file.kind, TBestTimesFile::Missing);
            return;
        }
        QCOMPARE(file.entries.size(), 1);
        QCOMPARE(file.entries[0].Seconds, 7);
        QCOMPARE(file.entries[0].Objects, 6);
        QVERIFY(qAbs(file.entries[0].Date.secsTo(lostAt)) <= 2);
        // Already there while the message was open.
        QCOMPARE(ParseBestTimes(onDiskWhileOpen).entries, file.entries);
    }

    // God mode in one game does not keep the next one out.
    void godModeEndsWithItsGame() {
        DataHome home;
        {
            PlaygroundFixture playground;
            MessageBoxCatcher messages;
            ClickPlayground(playground.form);
            typeKeys(playground.form, "g");
            PassSeconds(playground.form, 12);
            typeKeys(playground.form, "g");
            LoseByLeaving(playground.form);
            QCOMPARE(messages.seen.size(), 1);
        }
        QCOMPARE(ReadBestTimes(home.File()).kind, TBestTimesFile::Missing);
        PlaygroundFixture playground;
        MessageBoxCatcher messages;
        ClickPlayground(playground.form);
        PassSeconds(playground.form, 3);
        LoseByLeaving(playground.form);
        QCOMPARE(SecondsOf(ReadBestTimes(home.File()).entries), QList<int>{3});
    }

    // Thirteen games one after the other, each on a fresh playground; after each, the rank
    // it took (0: not among the ten best).
    void tenBestBestFirst() {
        DataHome home;
        const QList<int> games{4, 9, 4, 0, 15, 9, 2, 11, 4, 7, 1, 3, 0};
        const QList<int> ranks{1, 1, 3, 4, 1, 3, 6, 2, 7, 5, 10, 9, 0};
        QList<int> seen;
        for (int seconds : games)
            seen.append(playGame(seconds));
        QCOMPARE(seen, ranks);
        const TBestTimesFile file = ReadBestTimes(home.File());
        QCOMPARE(SecondsOf(file.entries), (QList<int>{15, 11, 9, 9, 7, 4, 4, 4, 3, 2}));
        for (const TBestTime &result : file.entries)
            QCOMPARE(result.Objects, 5 + result.Seconds / 5);
        for (qsizetype i = 1; i < file.entries.size(); ++i)
            QVERIFY(file.entries[i - 1].Date <= file.entries[i].Date ||
                    file.entries[i - 1].Seconds > file.entries[i].Seconds);
    }

    // A game as long as one of an earlier day ranks behind it.
    void equalSecondsRankBehindTheEarlierGame() {
        DataHome home;
        WriteFile(home.File(), R"({"version": 1, "bestTimes": [
            {"seconds": 7, "objects": 6, "date": "2020-05-05T12:00:00+02:00"}]})");
        QCOMPARE(playGame(7), 2);
        const QList<TBestTime> table = ReadBestTimes(home.File()).entries;
        QCOMPARE(SecondsOf(table), (QList<int>{7, 7}));
        QCOMPARE(table[0].Date.date().year(), 2020);
        QVERIFY(table[1].Date.date().year() > 2020);
    }

    // With nowhere to write, the game is lost as ever and its result is kept in memory.
    void nowhereToWriteTheGamePlaysOn() {
        DataHome home;
        const QString plain = home.Path() + "/plain";
        WriteFile(plain, "not a folder");
        qputenv("XDG_DATA_HOME", QFile::encodeName(plain));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: cannot save the best times in .*"));
        TBestTimes session; // both games in one session: each fixture starts the game afresh
        for (int seconds : {5, 8}) {
            PlaygroundFixture playground;
            BestTimes = std::move(session);
            MessageBoxCatcher messages;
            ClickPlayground(playground.form);
            PassSeconds(playground.form, seconds);
            LoseByLeaving(playground.form);
            QCOMPARE(messages.seen.size(), 1);
            QCOMPARE(messages.seen[0].text, QString("You managed it for %1sec ...").arg(seconds));
            QVERIFY(!playground.form || !playground.form->isVisible());
            session = std::move(BestTimes);
        }
        QVERIFY(session.Unsaved());
        QCOMPARE(SecondsOf(session.Table()), (QList<int>{8, 5}));
        QCOMPARE(session.LastRank(), 1);
        QVERIFY(!QFileInfo(plain + "/morvane").exists());
    }
};

QTEST_MAIN(RecordingTest)
#include "tst_recording.moc"
