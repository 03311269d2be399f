// A form built from its window description: whatever the order of the properties in the
// description, the form has its fixed frame, its client size and a canvas of that size in its
// colour by the time OnCreate runs.
#include "Form.h"

#include "TestSupport.h"

#include <QTest>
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
};

QTEST_MAIN(FormTest)
#include "tst_form.moc"
