// The sound output's device over its life, on OpenAL Soft's null device (which plays
// nothing): opened only once sound is wanted, kept open through muting, closed after a quiet
// rest and opened again when asked; and an effect the program does not have.
#include "Effects.h"
#include "OpenAlSound.h"
#include "TestSupport.h"

#include <QRegularExpression>
#include <QTest>
#include <thread>

using namespace std::chrono_literals;

namespace {
// Whether the output's device is open once the thread has had time to act.
bool openAfter(TOpenAlSound &output, std::chrono::milliseconds wait) {
    std::this_thread::sleep_for(wait);
    return output.Settle(0ms);
}

// Waits until the device is closed, five seconds at most.
bool closesWithin5s(TOpenAlSound &output) {
    for (int i = 0; i < 100; ++i)
        if (!openAfter(output, 50ms)) return true;
    return false;
}
} // namespace

class OpenAlDeviceTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("ALSOFT_DRIVERS", "null");
        PrepareOpenAlSoft("Morvane", "morvane");
    }

    void deviceOverItsLife() {
        TOpenAlSound output(GameEffects(), 50ms, 300ms);
        QVERIFY(!openAfter(output, 100ms)); // nobody asked for sound yet
        output.Prepare();
        QVERIFY(output.Settle());
        output.Play(Effect::NewBall);
        QVERIFY(output.Settle());
        QCOMPARE(output.Dropped(), 0);
        output.Stop(); // muted: paused, still open
        QVERIFY(output.Settle());
        // Quiet for the rest: closed, and it stays closed until sound is asked for.
        QVERIFY(closesWithin5s(output));
        QVERIFY(!openAfter(output, 500ms));
        output.Prepare();
        QVERIFY(output.Settle());
        output.Play(Effect::GameStart);
        QVERIFY(output.Settle());
        QVERIFY(closesWithin5s(output));
    }

    void unknownEffect() {
        TOpenAlSound output(GameEffects());
        QTest::ignoreMessage(QtWarningMsg, "morvane: no sound effect is called \"fanfare\"");
        output.Play("fanfare");
        QVERIFY(!output.Settle()); // nothing was asked of the thread
        QCOMPARE(output.Dropped(), 0);
    }

    // An effect whose file cannot be used is silent, and says so once; the others play.
    void unusableEffectFile() {
        QList<TSoundEffect> effects = GameEffects();
        effects.append(TSoundEffect{"broken", ":/no/such/sound.wav"});
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("^morvane: sound effects that cannot be played "
                                                "stay silent: broken \\(:/no/such/sound\\.wav: "
                                                ".*\\)$"));
        TOpenAlSound output(effects);
        output.Prepare();
        QVERIFY(output.Settle());
        output.Play("broken");
        output.Play(Effect::NewBall);
        QVERIFY(output.Settle());
        QCOMPARE(output.Dropped(), 0);
        QCoreApplication::sendPostedEvents();
    }
};

QTEST_MAIN(OpenAlDeviceTest)
#include "tst_openal_device.moc"
