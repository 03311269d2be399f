// What the world table reads from outside without a server: the outbox's files, and the
// server's answers as bytes, each damaged in the ways that matter.
#include "BestTimes.h"
#include "Outbox.h"
#include "RecordedGame.h"
#include "TestSupport.h"
#include "WorldAnswers.h"

#include <QDir>

using namespace std::chrono_literals;

// Sends a recorded game through an outbox and back, then feeds the outbox reader and the answer
// parsers damaged input. The slots share no state: each outbox case makes its own DataHome, and
// the parsers are given plain bytes. A method ending in _data fills the rows that its namesake
// fetches one at a time. Damaged input must be refused without a crash, as an empty list, an empty
// optional or an empty field. A damaged outbox file must also survive under another name.
class TestWorldFiles : public StrictTest {
    Q_OBJECT

  private slots:
    void anOutboxRunComesBackWhole() {
        const DataHome data;
        const TOutbox outbox(data.Folder() + "/outbox");
        // The ticket is 32 lower-case characters, the same length and case that the parser of
        // ticket answers accepts below.
        const TOutboxRun run = TOutbox::Make(31, 9, QByteArray(32, 'a'), RecordGame({}));
        QString why;
        QCOMPARE(outbox.Put(run, 100ms, &why), TOutbox::Written);
        const QList<TOutboxRun> waiting = outbox.Waiting();
        QCOMPARE(waiting.size(), 1);
        QCOMPARE(waiting[0].Sha256, run.Sha256);
        QCOMPARE(waiting[0].Seconds, 31);
        QCOMPARE(waiting[0].Objects, 9);
        QCOMPARE(waiting[0].Ticket, run.Ticket);
        QCOMPARE(waiting[0].Replay, run.Replay);
        // A run is removed by the hash of its replay, which also names its file.
        outbox.Remove(run.Sha256);
        QVERIFY(outbox.Waiting().isEmpty());
    }

    void aDamagedOutboxFileIsKeptAside_data() {
        QTest::addColumn<QByteArray>("name"); // empty: named after the replay's SHA-256
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray replay = "a replay";
        // The rows below replace pieces of this text, so they depend on its exact spelling, with
        // no space after a colon. A pattern that no longer matched would leave the bytes intact,
        // and the row would fail because the run is accepted.
        const QByteArray good = FormatOutboxRun(TOutbox::Make(3, 5, {}, replay));
        QTest::newRow("not JSON") << QByteArray() << QByteArray("{\"format\": 1, \"sec");
        QTest::newRow("another format")
            << QByteArray() << QByteArray(good).replace("\"format\":1", "\"format\":2");
        QTest::newRow("no result")
            << QByteArray() << QByteArray(good).replace("\"seconds\":3", "\"seconds\":\"3\"");
        QTest::newRow("a ticket of another form")
            << QByteArray() << QByteArray(good).replace("\"ticket\":\"\"", "\"ticket\":\"../x\"");
        // The first three bytes, "a r", encode to the valid base64 "YSBy". Only the comparison
        // with the SHA-256 of all eight bytes can show the loss.
        QTest::newRow("the replay cut short")
            << QByteArray()
            << QByteArray(good).replace(replay.toBase64(), replay.left(3).toBase64());
        // Qt's default decoding skips characters outside the alphabet, so "!!!!" would pass as an
        // empty replay unless errors are asked for.
        QTest::newRow("no base64")
            << QByteArray() << QByteArray(good).replace(replay.toBase64(), "!!!!");
        // The content is intact here; only the file name disagrees with the replay's hash.
        QTest::newRow("named otherwise") << QByteArray("0123") << good;
    }
    void aDamagedOutboxFileIsKeptAside() {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, bytes);
        const DataHome data;
        const TOutbox outbox(data.Folder() + "/outbox");
        // This must be the replay the rows were built from, or every row would fail for its name
        // and not for its own damage.
        const QByteArray sha256 =
            name.isEmpty() ? TOutbox::Make(3, 5, {}, "a replay").Sha256 : name;
        const QString path = outbox.Folder() + "/" + sha256 + TOutbox::Extension;
        WriteFile(path, bytes);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("was damaged .* it is not sent"));
        // Reading the list is what moves the file aside, so the checks on the folder have to
        // follow this call.
        QVERIFY(outbox.Waiting().isEmpty());
        QVERIFY(!QFileInfo::exists(path));
        const QStringList aside = QDir(outbox.Folder()).entryList({"*.damaged-*"});
        QCOMPARE(aside.size(), 1);
        QFile kept(outbox.Folder() + "/" + aside[0]);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), bytes); // kept as it was
    }

    void answersOfTheWrongForm_data() {
        QTest::addColumn<QByteArray>("ticket");
        QTest::addColumn<bool>("usable");
        const QByteArray id = QByteArray(32, 'b');
        // This seed is 2^64 - 1, the largest that fits; the next row is one more and must not wrap
        // round to 0.
        QTest::newRow("a ticket") << "{\"ticket\":\"" + id + "\",\"seed\":\"18446744073709551615\"}"
                                  << true;
        QTest::newRow("a seed beyond 64 bits")
            << "{\"ticket\":\"" + id + "\",\"seed\":\"18446744073709551616\"}" << false;
        QTest::newRow("a negative seed") << "{\"ticket\":\"" + id + "\",\"seed\":\"-1\"}" << false;
        QTest::newRow("a seed as a number") << "{\"ticket\":\"" + id + "\",\"seed\":5}" << false;
        QTest::newRow("a ticket of capitals")
            << "{\"ticket\":\"" + id.toUpper() + "\",\"seed\":\"5\"}" << false;
        // QTest stores a bare literal as a QString, which would not match the column, hence the
        // explicit QByteArray.
        QTest::newRow("a ticket too short")
            << QByteArray("{\"ticket\":\"ab\",\"seed\":\"5\"}") << false;
        QTest::newRow("an array") << QByteArray("[1, 2]") << false;
        QTest::newRow("nothing") << QByteArray() << false;
    }
    void answersOfTheWrongForm() {
        QFETCH(QByteArray, ticket);
        QFETCH(bool, usable);
        QCOMPARE(ParseTicketAnswer(ticket).has_value(), usable);
    }

    void boardsAndRuns() {
        const QByteArray entry =
            "{\"rank\": 1, \"name\": \"Zo\\u00eb\\u0007 O'Neil & Co\", \"seconds\": 61,\n          "
            "  \"objects\": 14, \"date\": \"2027-01-02T14:03:00Z\", \"replay\": \"/v1/replays/" +
            QByteArray(32, 'c') + "\"}";
        const std::optional<QList<TBoardEntry>> board =
            ParseBoardAnswer("{\"entries\": [" + entry + "]}");
        QVERIFY(board);
        QCOMPARE(board->first().Name, QString::fromUtf8("Zoë O'Neil & Co")); // no bell
        QVERIFY(!board->first().Replay.isEmpty());
        // A replay elsewhere is no replay; a rank of 0, a fraction or a missing name no entry.
        QVERIFY(ParseBoardAnswer(QByteArray("{\"entries\": [") +
                                 QByteArray(entry).replace("/v1/replays/", "https://x/") + "]}")
                    ->first()
                    .Replay.isEmpty());
        // One bad entry makes the whole answer unusable, whereas a bad replay link above costs
        // only the link.
        for (const QByteArray &wrong :
             {QByteArray("\"rank\": 0"), QByteArray("\"rank\": 1.5"), QByteArray("\"rank\": -1")})
            QVERIFY(!ParseBoardAnswer("{\"entries\": [" +
                                      QByteArray(entry).replace("\"rank\": 1", wrong) + "]}"));
        QVERIFY(!ParseBoardAnswer("{\"entries\": [" +
                                  QByteArray(entry).replace("\"name\"", "\"nom\"") + "]}"));
        QVERIFY(!ParseRunAnswer(
            "{\"run\": \"x\", \"state\": \"board\", \"seconds\": 1, \"objects\": 5}"));
        QVERIFY(ParseRunAnswer("{\"run\": \"" + QByteArray(32, 'd') +
                               "\", \"state\": \"board\", \"seconds\": 1, \"objects\": 5}"));
        QCOMPARE(ParseErrorAnswer("{\"error\": {\"code\": \"name-taken\", \"message\": \"taken\"}}")
                     .Code,
                 QString("name-taken"));
        QVERIFY(ParseErrorAnswer("{\"error\": {\"code\": \"<b>\", \"message\": \"x\"}}")
                    .Code.isEmpty());
        // An answer that is not JSON at all still gives a result, with an empty code.
        QVERIFY(ParseErrorAnswer("<html>").Code.isEmpty());
    }
};

QTEST_MAIN(TestWorldFiles)
#include "tst_world_files.moc"
