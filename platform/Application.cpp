#include "Application.h"

#include "Form.h"

#include <QFont>
#include <QIcon>

TApplication Application;

void MapFontNames() {
    QFont::insertSubstitution("Tahoma", "DejaVu Sans");
    QFont::insertSubstitution("Segoe Print", "Comic Neue");
}

void TApplication::Initialize(int &argc, char **argv) {
    if (!QApplication::instance()) app_ = std::make_unique<QApplication>(argc, argv);
    MapFontNames();
}

void TApplication::SetMainForm(TForm *form) {
    MainForm = form;
    QObject::connect(form, &TForm::Closed, qApp, [] { QCoreApplication::exit(0); });
}

int TApplication::Run() {
    if (!MainForm) return 0;
    MainForm->show();
    const int code = QApplication::exec();
    // The windows and the Qt application go while the program still runs: left to the
    // static destructors, Qt's own globals are gone first and its teardown crashes.
    delete MainForm;
    MainForm = nullptr;
    app_.reset();
    return code;
}
