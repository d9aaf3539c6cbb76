/*
 * Keeps the window painting during long work by processing events inside Pause, under an
 * application-wide filter. Show sets up the filter, the cursor and the stop button; the destructor
 * undoes them, also when Stopped unwinds the work. A stop request only sets stopAsked_, which
 * Pause turns into the exception.
 */
#include "app/long_work.h"

#include <QApplication>
#include <QKeyEvent>

LongWork::LongWork(QWidget& window, QLabel& progress, QPushButton& stop)
    : window_(window), progress_(progress), stop_(stop), textBefore_(progress.text()) {
    clock_.start();
}

LongWork::~LongWork() {
    if (!shown_) return;
    // Input queued while the work ran is dropped too, before the filter goes.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qApp->removeEventFilter(this);
    stop_.hide();
    progress_.setText(textBefore_);
    QGuiApplication::restoreOverrideCursor();
}

void LongWork::Show() {
    shown_ = true;
    qApp->installEventFilter(this);
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    // With this object as context, the connection ends with it and does not pile up on the button
    // from run to run.
    connect(&stop_, &QPushButton::clicked, this, [this] { stopAsked_ = true; });
    stop_.show();
}

void LongWork::Pause(const QString& progress) {
    progress_.setText(progress);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    // Timed after the events, so slow painting does not eat into the work's next 50 ms.
    nextPause_ = clock_.elapsed() + kPauseEveryMs;
    // Thrown once processEvents has returned, because an exception must not cross Qt's event loop.
    if (stopAsked_) throw Stopped();
}

bool LongWork::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) stopAsked_ = true;
            return true;
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::InputMethod:
        case QEvent::Drop:
        case QEvent::DragEnter:
        case QEvent::DragMove:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Only "Arrêter" takes clicks; the scroll bars and the wheel still scroll.
            return watched != &stop_;
        case QEvent::Close:
            if (watched == &window_) {
                event->ignore();
                return true;
            }
            return false;
        default:
            return false;
    }
}
