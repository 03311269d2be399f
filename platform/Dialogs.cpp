/*
 * Blocks in a modal message box, holding the previously active window by QPointer since it may be
 * destroyed meanwhile.
 */
#include "Dialogs.h"

#include "Application.h"
#include "Focus.h"

#include <QMessageBox>
#include <QPointer>

void ShowMessage(const String &text) {
    const QPointer<QWidget> previous = QApplication::activeWindow();
    QMessageBox box(QMessageBox::NoIcon, Application.Title, text, QMessageBox::Ok, previous);
    box.setObjectName("MessageBox");
    box.exec();
    ReturnFocusTo(previous);
}
