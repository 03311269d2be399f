// Modal windows give the keyboard focus back: once a form shown with ShowModal, or a message
// box, has closed, the window that was active before it opened is active again; a window
// that has gone meanwhile is left alone.
#include "Dialogs.h"
#include "Form.h"

#include "TestSupport.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWindow>

namespace {
TForm *newForm(QWidget *owner = nullptr) {
    auto *form = new TForm(owner);
    form->SetClientWidth(200);
    form->SetClientHeight(100);
    return form;
}

bool isActive(QWidget *window) {
    return QApplication::activeWindow() == window;
}

// A shown form that has the focus, as the menu has when the player opens a game from it.
TForm *newActiveForm() {
    TForm *form = newForm();
    form->show();
    form->activateWindow();
    if (!QTest::qWaitForWindowActive(form)) qFatal("the form never became active");
    return form;
}

// Shows the form with ShowModal; once its loop runs and it has taken the focus, runs then,
// which must close it.
void showModalUntil(TForm *modal, const std::function<void()> &then,
                    std::source_location where = std::source_location::current()) {
    InsideModal<TForm>([modal] { modal->ShowModal(); },
                       [&](TForm *) {
                           if (!QTest::qWaitFor([&] { return isActive(modal); }, 2000))
                               qFatal("the modal window never took the focus");
                           then();
                       },
                       where);
}
} // namespace

class FocusTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    void modalFormGivesTheFocusBack_data() {
        QTest::addColumn<bool>("byWindowSystem");
        QTest::newRow("closed by the program") << false;
        QTest::newRow("closed by the window system") << true; // as its frame's button asks
    }
    void modalFormGivesTheFocusBack() {
        QFETCH(bool, byWindowSystem);
        std::unique_ptr<TForm> opener(newActiveForm());
        TForm *modal = newForm(opener.get());
        showModalUntil(modal, [=] {
            if (byWindowSystem)
                modal->windowHandle()->close();
            else
                modal->Close();
        });
        QVERIFY(!modal->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(isActive(opener.get()), 2000);
    }

    void messageGivesTheFocusBack() {
        std::unique_ptr<TForm> opener(newActiveForm());
        MessageBoxCatcher messages;
        bool boxTookTheFocus = false;
        messages.whileOpen = [&] {
            QWidget *box = QApplication::activeModalWidget();
            boxTookTheFocus = QTest::qWaitFor([&] { return isActive(box); }, 2000);
        };
        ShowMessage("a message");
        QCOMPARE(messages.seen.size(), 1);
        QVERIFY(boxTookTheFocus);
        QTRY_VERIFY_WITH_TIMEOUT(isActive(opener.get()), 2000);
    }

    // The window that was active goes while the modal form is open: the form closes
    // without touching it, and no window is active afterwards.
    void openerGoneMeanwhile() {
        QPointer<TForm> opener = newActiveForm();
        std::unique_ptr<TForm> modal(newForm());
        showModalUntil(modal.get(), [&] {
            delete opener.data();
            modal->Close();
        });
        QVERIFY(!opener);
        QVERIFY(!modal->isVisible());
        QTest::qWait(50);
        QVERIFY(!QApplication::activeWindow());
    }
};

QTEST_MAIN(FocusTest)
#include "tst_focus.moc"
