#include "Placement.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
// A Wayland client cannot choose where its windows go, and is not told where they are.
bool windowsPlaceThemselves() {
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

QScreen *monitorAt(QPoint p) {
    QScreen *screen = QGuiApplication::screenAt(p);
    return screen ? screen : QGuiApplication::primaryScreen();
}

// The monitor that holds the middle of the window's owner; for a window without one, the
// monitor under the pointer.
QScreen *playersMonitor(const QWidget *window) {
    if (const QWidget *owner = window->parentWidget())
        return monitorAt(owner->window()->frameGeometry().center());
    return monitorAt(QCursor::pos());
}
} // namespace

void CentreOnPlayersMonitor(QWidget *window) {
    if (!windowsPlaceThemselves()) return;
    QScreen *monitor = playersMonitor(window);
    const QRect area = monitor->availableGeometry();
    QPoint topLeft = area.center() - QPoint(window->width() / 2, window->height() / 2);
    topLeft.setX(std::max(topLeft.x(), area.left()));
    topLeft.setY(std::max(topLeft.y(), area.top()));
    // Qt reads a window's position in the scaled coordinates of the window's own screen;
    // with a scale factor other than 1, a place on another monitor comes out right only once
    // the window belongs to that monitor (Qt 6.8 moves it elsewhere otherwise).
    window->setScreen(monitor);
    window->move(topLeft);
}
