// Where forms open on two monitors side by side, A (primary, left) and B (right), each
// 1024x768: a form of its own centred on the monitor under the pointer, a form with an
// owner centred on the monitor that holds its owner, wherever the pointer is.
#include "Form.h"

#include "TestSupport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {
// A form as the window descriptions make them: fixed size, centred when first shown.
std::unique_ptr<TForm> centredForm(QSize size, QWidget *owner = nullptr) {
    auto form = std::make_unique<TForm>(owner);
    form->SetBorderStyle("bsDialog");
    form->SetClientWidth(size.width());
    form->SetClientHeight(size.height());
    form->SetPosition("poScreenCenter");
    return form;
}

void showAndWait(QWidget *window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) qFatal("the window was never shown");
}

const QSize kMenu(493, 292);
const QSize kPlayground(382, 489);
} // namespace

class PlacementTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The test's platform configuration gives the offscreen platform two monitors.
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(screens[0]->geometry(), QRect(0, 0, 1024, 768));
        QCOMPARE(screens[1]->geometry(), QRect(1024, 0, 1024, 768));
        QCOMPARE(QGuiApplication::primaryScreen(), screens[0]);
    }

    void formOfItsOwnOpensUnderThePointer_data() {
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("pointer on A") << QPoint(100, 700) << kMenu << QPoint(265, 237);
        QTest::newRow("pointer on B") << QPoint(1500, 300) << kMenu << QPoint(1289, 237);
        QTest::newRow("pointer on B's first column")
            << QPoint(1024, 0) << kMenu << QPoint(1289, 237);
        // Too big to centre: the title bar stays on the monitor.
        QTest::newRow("larger than B") << QPoint(1500, 300) << QSize(1200, 900) << QPoint(1024, 0);
    }
    void formOfItsOwnOpensUnderThePointer() {
        QFETCH(QPoint, pointer);
        QFETCH(QSize, size);
        QFETCH(QPoint, topLeft);
        QCursor::setPos(pointer);
        const auto form = centredForm(size);
        showAndWait(form.get());
        QCOMPARE(form->geometry(), QRect(topLeft, size));
    }

    // The owner stands where the player left it; the pointer may be anywhere by then.
    void ownedFormOpensOnItsOwnersMonitor_data() {
        QTest::addColumn<QPoint>("ownerAt");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QPoint>("topLeft");
        QTest::newRow("owner on B, pointer on A")
            << QPoint(1300, 200) << QPoint(100, 100) << QPoint(1344, 139);
        QTest::newRow("owner on A, pointer on B")
            << QPoint(200, 200) << QPoint(1500, 100) << QPoint(320, 139);
        QTest::newRow("owner across both, mostly on B")
            << QPoint(800, 300) << QPoint(100, 100) << QPoint(1344, 139);
        QTest::newRow("owner across both, mostly on A")
            << QPoint(700, 300) << QPoint(1500, 100) << QPoint(320, 139);
    }
    void ownedFormOpensOnItsOwnersMonitor() {
        QFETCH(QPoint, ownerAt);
        QFETCH(QPoint, pointer);
        QFETCH(QPoint, topLeft);
        const auto owner = centredForm(kMenu);
        owner->SetPosition("poDesigned");
        owner->move(ownerAt);
        showAndWait(owner.get());
        QCOMPARE(owner->pos(), ownerAt);

        QCursor::setPos(pointer);
        const auto form = centredForm(kPlayground, owner.get());
        showAndWait(form.get());
        QCOMPARE(form->geometry(), QRect(topLeft, kPlayground));
    }

    // Centred once, when first shown: a form the player moved stays where it was put.
    void shownAgainStaysWhereItWasMoved() {
        QCursor::setPos(1500, 300);
        const auto form = centredForm(kMenu);
        showAndWait(form.get());
        form->hide();
        form->move(40, 50);
        QCursor::setPos(100, 100);
        showAndWait(form.get());
        QCOMPARE(form->pos(), QPoint(40, 50));
    }
};

QTEST_MAIN(PlacementTest)
#include "tst_placement.moc"
