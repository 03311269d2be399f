// A form built from its window description: whatever the order of the properties in the
// description, the form has its fixed frame, its client size and a canvas of that size in its
// colour by the time OnCreate runs. And the pointer's events that reach a form, also while a
// held button keeps them to it after the pointer has gone: what the form makes of them.
#include "Form.h"

#include "TestSupport.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QTest>
#include <QWindow>
#include <algorithm>
#include <memory>

namespace {
const QSize kClient(120, 90);

// A window description as uic compiles one: the form's properties set by name, here in the
// order given.
struct Description {
    QStringList order;

    void setupUi(TForm *form) const {
        for (const QString &name : order) {
            if (name == "BorderStyle")
                form->setProperty("BorderStyle", QVariant::fromValue(TForm::bsDialog));
            else if (name == "ClientWidth")
                form->setProperty("ClientWidth", QVariant(kClient.width()));
            else if (name == "ClientHeight")
                form->setProperty("ClientHeight", QVariant(kClient.height()));
            else if (name == "Color")
                form->setProperty("Color", QVariant(uint(clLime)));
            else
                qFatal("no property %s", qPrintable(name));
        }
    }
};

// A form loaded from a description, noting what it was like when OnCreate ran.
struct DescribedForm : TForm {
    DescribedForm(const Description &description, QWidget *owner) : TForm(owner) {
        connect(this, &TForm::OnCreate, [this] {
            sizeAtCreate = size();
            canvasAtCreate = Canvas->Image().size();
            colourAtCreate = Canvas->Pixel(kClient.width() / 2, kClient.height() / 2);
        });
        Load(description);
    }
    QSize sizeAtCreate, canvasAtCreate;
    TColor colourAtCreate = clBlack;
};

Qt::MouseButton buttonNamed(const QString &name) {
    if (name == "L") return Qt::LeftButton;
    if (name == "R") return Qt::RightButton;
    if (name == "M") return Qt::MiddleButton;
    qFatal("no button %s", qPrintable(name));
}

// Delivers what the window system sends a form, one step after the other: "move 60 45" (the
// pointer moves to that client point; while a button is held the window system reports moves
// outside the form too), "press L 60 45" and "release L 60 45" (left, right or middle button),
// "leave" and "enter 60 45" (the pointer comes in at that point). Points may have fractions, as at
// a scale factor above 1. The pointer's events go through the form's window, as the window system's
// do, so that Qt's own handling is part of the test: it keeps the events of a held button to the
// form, and gives the form the point rounded to whole points.
void deliver(TForm *form, const QStringList &steps) {
    QWindow *window = form->windowHandle();
    Qt::MouseButtons held;
    int milliseconds = 0;
    const auto pointer = [&](QEvent::Type type, Qt::MouseButton button, QPointF at) {
        if (type == QEvent::MouseButtonPress) held |= button;
        if (type == QEvent::MouseButtonRelease) held &= ~button;
        milliseconds += 1000; // never two presses in the time of a double click
        qt_handleMouseEvent(window, at, window->mapToGlobal(at), held, button, type, {},
                            milliseconds);
    };
    for (const QString &step : steps) {
        const QStringList word = step.split(' ', Qt::SkipEmptyParts);
        const auto at = [&](qsizetype i) {
            return QPointF(word[i].toDouble(), word[i + 1].toDouble());
        };
        if (word[0] == "press") {
            pointer(QEvent::MouseButtonPress, buttonNamed(word[1]), at(2));
        } else if (word[0] == "release") {
            pointer(QEvent::MouseButtonRelease, buttonNamed(word[1]), at(2));
        } else if (word[0] == "move") {
            pointer(QEvent::MouseMove, Qt::NoButton, at(1));
        } else if (word[0] == "leave") {
            SendLeave(form);
        } else if (word[0] == "enter") {
            const QPointF inside = at(1);
            QEnterEvent enter(inside, inside, form->mapToGlobal(inside));
            QApplication::sendEvent(form, &enter);
        } else {
            qFatal("no step %s", qPrintable(step));
        }
    }
    if (held) qFatal("buttons still held after %s", qPrintable(steps.join(", ")));
}
} // namespace

class FormTest : public StrictTest {
    Q_OBJECT

  private slots:
    void initTestCase() { QuietPlatformNotices(); }

    void propertiesInAnyOrder_data() {
        QTest::addColumn<QStringList>("order");
        QTest::addColumn<bool>("owned");
        QStringList order{"BorderStyle", "ClientHeight", "ClientWidth", "Color"};
        do {
            for (bool owned : {false, true})
                QTest::addRow("%s%s", qPrintable(order.join(", ")), owned ? ", owned" : "")
                    << order << owned;
        } while (std::next_permutation(order.begin(), order.end()));
    }
    void propertiesInAnyOrder() {
        QFETCH(QStringList, order);
        QFETCH(bool, owned);
        TForm owner;
        DescribedForm form(Description{order}, owned ? &owner : nullptr);
        QCOMPARE(QSize(form.ClientWidth(), form.ClientHeight()), kClient);
        QCOMPARE(form.sizeAtCreate, kClient);
        QCOMPARE(form.canvasAtCreate, kClient * form.devicePixelRatioF());
        QCOMPARE(form.colourAtCreate, clLime);
        QCOMPARE(form.BorderStyle(), TForm::bsDialog);
        QCOMPARE(form.windowType(), Qt::Dialog); // a fixed dialog frame
        QVERIFY(form.windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint));
        QVERIFY(!form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QCOMPARE(form.minimumSize(), kClient);
        QCOMPARE(form.maximumSize(), kClient);

        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.size(), kClient);
        QCOMPARE(form.Canvas->Image().size(), kClient * form.devicePixelRatioF());
    }

    // The form raises OnMouseLeave once when the pointer leaves, however the window system
    // tells it, and again only after the pointer has been back; OnMouseMove (also as the
    // pointer comes in) and OnClick only for the client area.
    void pointerLeaving_data() {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("raised");
        const QStringList held{"move 60 45", "press L 60 45"};
        QTest::newRow("left held, out over the right edge")
            << held + QStringList{"move 119 45", "move 120 45", "move 200 45", "release L 200 45",
                                  "leave"}
            << QStringList{"move 60 45", "move 119 45", "leave"};
        QTest::newRow("right held, out through the top")
            << QStringList{"move 60 45",  "press R 60 45",    "move 60 0", "move 60 -1",
                           "move 60 -30", "release R 60 -30", "leave"}
            << QStringList{"move 60 45", "move 60 0", "leave"};
        QTest::newRow("middle held, out at the bottom")
            << QStringList{"move 60 45", "press M 60 45",   "move 60 89",
                           "move 60 90", "release M 60 90", "leave"}
            << QStringList{"move 60 45", "move 60 89", "leave"};
        QTest::newRow("left held, out over the left edge")
            << held + QStringList{"move 0 45", "move -1 45", "release L -1 45", "leave"}
            << QStringList{"move 60 45", "move 0 45", "leave"};
        // At a scale factor of 2 the last device pixels of the client area lie half a point
        // inside its edges, and the first ones outside half a point beyond them.
        QTest::newRow("held over the last device pixels, then out")
            << held + QStringList{"move 119.5 89.5", "move 0.2 45", "move -0.5 45",
                                  "release L -0.5 45"}
            << QStringList{"move 60 45", "move 120 90", "move 0 45", "leave"};
        QTest::newRow("held half a point beyond the right edge")
            << held + QStringList{"move 120.5 45", "release L 120.5 45"}
            << QStringList{"move 60 45", "leave"};
        QTest::newRow("held, out, back in and out again")
            << held + QStringList{"move 130 45", "move 100 45", "move 100 -20", "release L 100 -20",
                                  "leave"}
            << QStringList{"move 60 45", "leave", "move 100 45", "leave"};
        QTest::newRow("another button pressed outside")
            << QStringList{"move 60 45",       "press R 60 45",    "press L 150 45",
                           "release L 150 45", "release R 150 45", "leave"}
            << QStringList{"move 60 45", "leave"};
        QTest::newRow("released outside") << held + QStringList{"release L 150 45", "leave"}
                                          << QStringList{"move 60 45", "leave"};
        QTest::newRow("held and released inside")
            << held + QStringList{"move 119 89", "release L 119 89"}
            << QStringList{"move 60 45", "move 119 89", "click"};
        QTest::newRow("left with no button held") << QStringList{"leave"} << QStringList{"leave"};
        QTest::newRow("a second leave without coming back")
            << QStringList{"leave", "leave"} << QStringList{"leave"};
        // The enter tells where the pointer is, as a move does.
        QTest::newRow("back in between two leaves") << QStringList{"leave", "enter 30 20", "leave"}
                                                    << QStringList{"leave", "move 30 20", "leave"};
        QTest::newRow("in at the last point of the client area")
            << QStringList{"enter 119 89"} << QStringList{"move 119 89"};
    }
    void pointerLeaving() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, raised);
        TForm form;
        form.SetClientWidth(kClient.width());
        form.SetClientHeight(kClient.height());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QStringList seen;
        connect(&form, &TForm::OnMouseMove, [&](TObject *, TShiftState, int x, int y) {
            seen.append(QString("move %1 %2").arg(x).arg(y));
        });
        connect(&form, &TForm::OnMouseLeave, [&] { seen.append("leave"); });
        connect(&form, &TForm::OnClick, [&] { seen.append("click"); });
        deliver(&form, steps);
        QCOMPARE(seen, raised);
    }

    // Every key raises OnKeyDown with its code; one that types a character raises OnKeyPress
    // with it right after.
    void keys_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("raised");
        QTest::newRow("arrow") << int(Qt::Key_Left) << QString() << QStringList{"down left"};
        QTest::newRow("home") << int(Qt::Key_Home) << QString() << QStringList{"down home"};
        QTest::newRow("space") << int(Qt::Key_Space) << " " << QStringList{"down space", "press  "};
        QTest::newRow("escape") << int(Qt::Key_Escape) << "\x1b"
                                << QStringList{"down escape", "press \x1b"};
        QTest::newRow("letter") << int(Qt::Key_G) << "g" << QStringList{"down other", "press g"};
    }
    void keys() {
        QFETCH(int, key);
        QFETCH(QString, text);
        QFETCH(QStringList, raised);
        TForm form;
        QStringList seen;
        connect(&form, &TForm::OnKeyDown, [&](TObject *, TKey k, TShiftState) {
            const QString name = k == vkLeft     ? "left"
                                 : k == vkHome   ? "home"
                                 : k == vkSpace  ? "space"
                                 : k == vkEscape ? "escape"
                                                 : "other";
            seen.append("down " + name);
        });
        connect(&form, &TForm::OnKeyPress,
                [&](TObject *, QChar c) { seen.append(QString("press ") + c); });
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&form, &press);
        QCOMPARE(seen, raised);
    }
};

QTEST_MAIN(FormTest)
#include "tst_form.moc"
