// A machine without any sound device (OpenAL Soft is given no device to use): the program
// starts, a whole game is played from the menu and a new best time shown, sound is switched
// off and on, and all the while exactly one line on stderr says that there is no sound.
#include "Application.h"
#include "Effects.h"
#include "OpenAlSound.h"
#include "Program.h"
#include "TestSupport.h"
#include "uMenue.h"

#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <unistd.h>

namespace {
const QPoint kOnStart(252, 100);

// Whatever is written to the process's standard error while it lives, libraries' own
// writes included; Qt's messages in a test go to standard output.
class StandardErrorCapture {
  public:
    StandardErrorCapture() {
        if (!file_.open()) qFatal("no temporary file for standard error");
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_.handle(), STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    QByteArray Text() {
        restore();
        file_.seek(0);
        return file_.readAll();
    }

  private:
    void restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }

    QTemporaryFile file_;
    int saved_ = -1;
};
} // namespace

class NoSoundDeviceTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        qputenv("ALSOFT_DRIVERS", "none"); // no device of any kind
    }

    void aWholeGameWithoutSound() {
        StandardErrorCapture standardError;
        ResetGameState();
        ManualClock clock;
        static int argc = 1;
        static char name[] = "tst_no_sound_device";
        static char *argv[] = {name, nullptr};
        // The line comes from the sound thread, whenever events are next handled.
        QTest::ignoreMessage(
            QtWarningMsg,
            QRegularExpression("^morvane: no sound device could be opened; the game plays "
                               "without sound \\(ALSOFT_LOGLEVEL=3 tells why\\)$"));
        QVERIFY(!StartProgram(argc, argv).has_value()); // started, not ended
        TForm2 *menu = Form2;
        menu->show();
        QVERIFY(QTest::qWaitForWindowExposed(menu));

        auto *output = dynamic_cast<TOpenAlSound *>(Sound.Output());
        QVERIFY(output);
        QVERIFY(!output->Settle());
        QCoreApplication::sendPostedEvents();

        MessageBoxCatcher messages;
        InsideModal<TForm1>(
            [&] { QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, kOnStart); },
            [](TForm1 *form) {
                ClickPlayground(form);
                PassSeconds(form, 6);
                LoseByLeaving(form);
            });
        QCOMPARE(messages.seen.size(), 1);
        QCOMPARE(messages.seen[0].text, QString("You managed it for 6sec ..."));
        QCOMPARE(menu->BestTimeLabel()->text(), QString("New best time: 6sec !"));
        QTest::keyClick(menu, 'm');
        QVERIFY(Sound.Muted());
        QTest::keyClick(menu, 'm');
        QVERIFY(!Sound.Muted());
        output->Settle();
        QCoreApplication::sendPostedEvents();
        // Start, a new square, the loss and the best time: each dropped at once.
        QCOMPARE(output->Dropped(), 4);

        delete menu;
        Form2 = nullptr;
        Application.MainForm = nullptr;
        Sound.SetOutput(nullptr);
        QCOMPARE(standardError.Text(), QByteArray());
    }
};

QTEST_MAIN(NoSoundDeviceTest)
#include "tst_no_sound_device.moc"
