#pragma once
// Shows the busy cursor over the application for the lifetime of the object: a test run is
// one synchronous pass and the window answers nothing meanwhile. The cursor comes back however
// the scope is left, on a failure too.
#include <QCursor>
#include <QGuiApplication>

class BusyCursor {
  public:
    BusyCursor() { QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};
