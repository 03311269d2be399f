#include "Dialogs.h"

#include "Application.h"

#include <QMessageBox>

void ShowMessage(const String &text) {
    QMessageBox box(QMessageBox::NoIcon, Application.Title, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setObjectName("MessageBox");
    box.exec();
}
