#include "platform/vcl/form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace {

// How often and how long the form looks for a frame that a window manager adds late.
constexpr int kFrameWatchIntervalMs = 25;
constexpr int kFrameWatchTicks = 80;

bool IsOnSomeScreen(const QRect& outer) {
    const auto screens = QGuiApplication::screens();
    return std::any_of(screens.begin(), screens.end(),
                       [&](const QScreen* screen) { return screen->geometry().intersects(outer); });
}

QRect VirtualDesktop() {
    const QScreen* primary = QGuiApplication::primaryScreen();
    return primary ? primary->virtualGeometry() : QRect();
}

}  // namespace

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {
    frameWatch_.setInterval(kFrameWatchIntervalMs);
    QObject::connect(&frameWatch_, &QTimer::timeout, this, [this] { WatchTick(); });
}

TForm::TWindowState TForm::WindowState() const {
    return ownState_;
}

TForm::TWindowState TForm::ShownState() const {
    const Qt::WindowStates state = windowState();
    if (state & Qt::WindowMinimized) return wsMinimized;
    if (state & Qt::WindowMaximized) return wsMaximized;
    return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
    ownState_ = state;
    Qt::WindowStates flags = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (state == wsMinimized) flags |= Qt::WindowMinimized;
    if (state == wsMaximized) flags |= Qt::WindowMaximized;
    // On a hidden widget Qt only records the state and applies it when the widget is shown.
    setWindowState(flags);
}

QMargins TForm::PlatformFrameMargins() const {
    const QWindow* window = windowHandle();
    return window ? window->frameMargins() : QMargins();
}

// A shown window's frame is what the platform reports now. A hidden one has none to report
// (the window manager took its frame away, the offscreen platform drops it), so the frame it
// had while shown stands in: its outer rectangle stays the one the user last saw.
QMargins TForm::FrameMargins() const {
    if (isVisible()) {
        const QMargins reported = PlatformFrameMargins();
        if (!reported.isNull()) lastFrame_ = reported;
    }
    return lastFrame_;
}

QSize TForm::FrameExtra() const {
    const QMargins m = FrameMargins();
    return {m.left() + m.right(), m.top() + m.bottom()};
}

// Known once the platform reported a frame, or once the form stopped waiting for one (a
// window without decoration has a frame of zero).
bool TForm::FrameKnown() const {
    return frameSettled_ || !FrameMargins().isNull();
}

void TForm::NoteFrame() {
    FrameMargins();
}

int TForm::Left() const {
    if (!shownOnce_ && pendingLeft_) return *pendingLeft_;
    return geometry().x() - FrameMargins().left();
}

int TForm::Top() const {
    if (!shownOnce_ && pendingTop_) return *pendingTop_;
    return geometry().y() - FrameMargins().top();
}

int TForm::Width() const {
    if (!shownOnce_ && pendingWidth_) return *pendingWidth_;
    return width() + FrameExtra().width();
}

int TForm::Height() const {
    if (!shownOnce_ && pendingHeight_) return *pendingHeight_;
    return height() + FrameExtra().height();
}

// After the first show each bound moves or sizes the client area so that the outer rectangle
// takes the value asked for, by the frame the form knows.
void TForm::SetLeft(int left) {
    if (!shownOnce_) {
        pendingLeft_ = left;
        return;
    }
    setGeometry(QRect(QPoint(left + FrameMargins().left(), geometry().y()), size()));
}

void TForm::SetTop(int top) {
    if (!shownOnce_) {
        pendingTop_ = top;
        return;
    }
    setGeometry(QRect(QPoint(geometry().x(), top + FrameMargins().top()), size()));
}

void TForm::SetWidth(int width) {
    if (!shownOnce_) {
        pendingWidth_ = width;
        return;
    }
    resize(width - FrameExtra().width(), height());
}

void TForm::SetHeight(int height) {
    if (!shownOnce_) {
        pendingHeight_ = height;
        return;
    }
    resize(width(), height - FrameExtra().height());
}

void TForm::SetMinOuterSize(int width, int height) {
    minOuter_ = QSize(width, height);
    ApplyMinimumSize();
}

void TForm::ApplyMinimumSize() {
    if (minOuter_.isEmpty() || !FrameKnown()) return;
    setMinimumSize((minOuter_ - FrameExtra()).expandedTo(QSize(0, 0)));
}

bool TForm::event(QEvent* event) {
    // The window is still shown when it is asked to close or changes state: a last look at
    // its frame before a hide takes it away.
    switch (event->type()) {
        case QEvent::Close:
        case QEvent::Hide:
            NoteFrame();
            break;
        case QEvent::WindowStateChange:
            NoteFrame();
            FollowShownState();
            break;
        default:
            break;
    }
    return QWidget::event(event);
}

// A minimised window keeps the state it had before (a minimise asked for by SetWindowState has
// set it already); any other change, a restore from minimised included, is the form's state.
void TForm::FollowShownState() {
    const TWindowState shown = ShownState();
    if (shown != wsMinimized) ownState_ = shown;
}

void TForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shownOnce_) return;
    designClientSize_ = size();
    ApplyFirstShowPlacement();
    shownOnce_ = true;
    if (!frameSettled_) {
        frameWatchTicks_ = 0;
        frameWatch_.start();
    }
}

void TForm::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    SettleOnceTheFrameIsKnown(false);
}

void TForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    SettleOnceTheFrameIsKnown(false);
}

void TForm::WatchTick() {
    SettleOnceTheFrameIsKnown(++frameWatchTicks_ >= kFrameWatchTicks);
}

// A window manager adds its frame only after the window is mapped, and may do so without
// moving or resizing the window; the first-show placement is then redone once with the real
// frame so that outer size and position come out right. When no frame shows up in time the
// window has none: the minimum then applies with a frame of zero, and nothing is placed again.
void TForm::SettleOnceTheFrameIsKnown(bool givingUp) {
    NoteFrame();
    if (!shownOnce_ || frameSettled_ || !isVisible()) {
        if (frameSettled_ || !isVisible()) frameWatch_.stop();
        return;
    }
    const bool frameArrived = FrameMargins() != placedWithMargins_;
    if (!frameArrived && !givingUp) return;
    frameSettled_ = true;
    frameWatch_.stop();
    // Without a frame the placement made at the show stands: redoing it seconds later would undo
    // a move or resize the user made meanwhile. Only the minimum now holds on the client area.
    if (frameArrived && ShownState() == wsNormal)
        ApplyFirstShowPlacement();
    else
        ApplyMinimumSize();
}

void TForm::ApplyFirstShowPlacement() {
    placedWithMargins_ = FrameMargins();
    if (!placedWithMargins_.isNull()) frameSettled_ = true;
    ApplyMinimumSize();
    const QMargins frame = FrameMargins();
    const QSize extra = FrameExtra();
    QSize outer(pendingWidth_.value_or(designClientSize_.width() + extra.width()),
                pendingHeight_.value_or(designClientSize_.height() + extra.height()));
    // A restored size is an outer size and is raised at once; the design size is a client size,
    // raised only by the real frame: a guessed frame of zero would enlarge it for nothing.
    if (pendingWidth_ || FrameKnown()) outer.setWidth(std::max(outer.width(), minOuter_.width()));
    if (pendingHeight_ || FrameKnown())
        outer.setHeight(std::max(outer.height(), minOuter_.height()));

    const bool positionRestored = pendingLeft_ || pendingTop_;
    QPoint topLeft(pendingLeft_.value_or(geometry().x() - frame.left()),
                   pendingTop_.value_or(geometry().y() - frame.top()));
    const bool keepRestored = positionRestored && IsOnSomeScreen(QRect(topLeft, outer));
    if (position_ == poDesktopCenter && !keepRestored) {
        // Centred on the virtual desktop: truncating division, never left of or above its origin.
        const QRect desktop = VirtualDesktop();
        topLeft = QPoint(desktop.x() + std::max(0, (desktop.width() - outer.width()) / 2),
                         desktop.y() + std::max(0, (desktop.height() - outer.height()) / 2));
    }
    // The client rectangle inside that outer one; for a maximised or minimised form it is the
    // rectangle the form returns to. Qt drops "maximised" from a window whose geometry is set,
    // so the state is set again; the window is not mapped yet and the window manager gets it.
    const Qt::WindowStates state = windowState();
    setGeometry(QRect(topLeft + QPoint(frame.left(), frame.top()), outer - extra));
    if (windowState() != state) setWindowState(state);
}
