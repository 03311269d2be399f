// Where forms open on two monitors side by side, A (primary, left) and B (right): a form of
// its own centred on the monitor under the pointer, a form with an owner centred on the
// monitor that holds the middle of its owner, wherever the pointer is. The suite runs at
// scale factor 1 and again at 1.25, where Qt's coordinates of the two monitors differ from
// the pixels.
#include "Form.h"

#include "TestSupport.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <memory>

namespace {
const QSize kMenu(493, 292);
const QSize kPlayground(382, 489);

QScreen *monitor(const QString &name) {
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->name() == name) return screen;
    qFatal("no monitor %s", qPrintable(name));
}

// A place on a monitor: its middle, or a top corner, moved by an offset.
enum class Spot { Middle, TopLeft, TopRight };
QPoint on(const QString &name, Spot spot, QPoint offset = {}) {
    const QRect area = monitor(name)->geometry();
    switch (spot) {
    case Spot::Middle:
        return area.center() + offset;
    case Spot::TopLeft:
        return area.topLeft() + offset;
    case Spot::TopRight:
        return area.topRight() + offset;
    }
    return {};
}

// Where a form of that size stands centred on the monitor's free area.
QRect centredOn(const QString &name, QSize size) {
    const QRect area = monitor(name)->availableGeometry();
    return QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

// A form as the window descriptions make them: fixed size, centred when first shown.
std::unique_ptr<TForm> centredForm(QSize size, QWidget *owner = nullptr) {
    auto form = std::make_unique<TForm>(owner);
    form->SetBorderStyle(TForm::bsDialog);
    form->SetClientWidth(size.width());
    form->SetClientHeight(size.height());
    form->SetPosition(TForm::poScreenCenter);
    return form;
}

void showAndWait(QWidget *window) {
    window->show();
    if (!QTest::qWaitForWindowExposed(window)) qFatal("the window was never shown");
}
} // namespace
Q_DECLARE_METATYPE(Spot)

class PlacementTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() {
        // The test's platform configuration gives the offscreen platform two monitors.
        const QList<QScreen *> screens = QGuiApplication::screens();
        QCOMPARE(screens.size(), 2);
        QCOMPARE(screens[0]->name(), QString("A"));
        QCOMPARE(screens[1]->name(), QString("B"));
        QVERIFY(screens[0]->geometry().right() < screens[1]->geometry().left());
        QCOMPARE(QGuiApplication::primaryScreen(), screens[0]);
    }

    void formOfItsOwnOpensUnderThePointer_data() {
        QTest::addColumn<QString>("pointerOn");
        QTest::addColumn<Spot>("spot");
        QTest::addColumn<QString>("expected");
        QTest::newRow("pointer on A") << "A" << Spot::Middle << "A";
        QTest::newRow("pointer on B") << "B" << Spot::Middle << "B";
        QTest::newRow("pointer on B's first pixel") << "B" << Spot::TopLeft << "B";
    }
    void formOfItsOwnOpensUnderThePointer() {
        QFETCH(QString, pointerOn);
        QFETCH(Spot, spot);
        QFETCH(QString, expected);
        QCursor::setPos(on(pointerOn, spot));
        const auto form = centredForm(kMenu);
        showAndWait(form.get());
        QCOMPARE(form->geometry(), centredOn(expected, kMenu));
        QCOMPARE(form->screen(), monitor(expected));
    }

    // Too big to centre: the title bar stays on the monitor.
    void largerThanItsMonitorKeepsItsCornerOnIt() {
        QCursor::setPos(on("B", Spot::Middle));
        const QSize size = monitor("B")->availableGeometry().size() + QSize(100, 100);
        const auto form = centredForm(size);
        showAndWait(form.get());
        QCOMPARE(form->geometry(), QRect(monitor("B")->availableGeometry().topLeft(), size));
    }

    // The owner stands where the player left it; the pointer may be anywhere by then.
    void ownedFormOpensOnItsOwnersMonitor_data() {
        QTest::addColumn<QPoint>("ownerMiddle");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("owner on B, pointer on A")
            << on("B", Spot::Middle) << on("A", Spot::Middle) << "B";
        QTest::newRow("owner on A, pointer on B")
            << on("A", Spot::Middle) << on("B", Spot::Middle) << "A";
        QTest::newRow("owner across both, its middle on B")
            << on("B", Spot::TopLeft, {10, 300}) << on("A", Spot::Middle) << "B";
        QTest::newRow("owner across both, its middle on A")
            << on("A", Spot::TopRight, {-10, 300}) << on("B", Spot::Middle) << "A";
    }
    void ownedFormOpensOnItsOwnersMonitor() {
        QFETCH(QPoint, ownerMiddle);
        QFETCH(QPoint, pointer);
        QFETCH(QString, expected);
        const auto owner = centredForm(kMenu);
        owner->SetPosition(TForm::poDesigned);
        const QPoint ownerAt = ownerMiddle - QPoint(kMenu.width() / 2, kMenu.height() / 2);
        owner->move(ownerAt);
        showAndWait(owner.get());
        QCOMPARE(owner->pos(), ownerAt);

        QCursor::setPos(pointer);
        const auto form = centredForm(kPlayground, owner.get());
        showAndWait(form.get());
        QCOMPARE(form->geometry(), centredOn(expected, kPlayground));
        QCOMPARE(form->screen(), monitor(expected));
    }

    // Centred once, when first shown: a form the player moved stays where it was put, even
    // with the pointer on the other monitor.
    void shownAgainStaysWhereItWasMoved() {
        QCursor::setPos(on("B", Spot::Middle));
        const auto form = centredForm(kMenu);
        showAndWait(form.get());
        form->hide();
        const QPoint movedTo = on("B", Spot::TopLeft, {40, 50});
        form->move(movedTo);
        QCursor::setPos(on("A", Spot::Middle));
        showAndWait(form.get());
        QCOMPARE(form->pos(), movedTo);
    }
};

QTEST_MAIN(PlacementTest)
#include "tst_placement.moc"
