#include "platform/vcl/form.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#include <algorithm>

namespace {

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

TForm::TForm(QWidget* parent) : QWidget(parent, Qt::Window) {}

TForm::TWindowState TForm::WindowState() const {
  const Qt::WindowStates state = windowState();
  if (state & Qt::WindowMinimized) return wsMinimized;
  if (state & Qt::WindowMaximized) return wsMaximized;
  return wsNormal;
}

void TForm::SetWindowState(TWindowState state) {
  Qt::WindowStates flags = windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
  if (state == wsMinimized) flags |= Qt::WindowMinimized;
  if (state == wsMaximized) flags |= Qt::WindowMaximized;
  // On a hidden widget Qt only records the state and applies it when the widget is shown.
  setWindowState(flags);
}

QMargins TForm::FrameMargins() const {
  const QWindow* window = windowHandle();
  return window ? window->frameMargins() : QMargins();
}

QSize TForm::FrameExtra() const {
  const QMargins m = FrameMargins();
  return {m.left() + m.right(), m.top() + m.bottom()};
}

int TForm::Left() const {
  if (!shownOnce_ && pendingLeft_) return *pendingLeft_;
  return frameGeometry().x();
}

int TForm::Top() const {
  if (!shownOnce_ && pendingTop_) return *pendingTop_;
  return frameGeometry().y();
}

int TForm::Width() const {
  if (!shownOnce_ && pendingWidth_) return *pendingWidth_;
  return width() + FrameExtra().width();
}

int TForm::Height() const {
  if (!shownOnce_ && pendingHeight_) return *pendingHeight_;
  return height() + FrameExtra().height();
}

void TForm::SetLeft(int left) {
  if (!shownOnce_) {
    pendingLeft_ = left;
    return;
  }
  move(left, frameGeometry().y());  // move() places a window's frame, not its client area
}

void TForm::SetTop(int top) {
  if (!shownOnce_) {
    pendingTop_ = top;
    return;
  }
  move(frameGeometry().x(), top);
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
  if (minOuter_.isEmpty()) return;
  setMinimumSize((minOuter_ - FrameExtra()).expandedTo(QSize(0, 0)));
}

void TForm::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (shownOnce_) return;
  designClientSize_ = size();
  ApplyFirstShowPlacement();
  shownOnce_ = true;
}

void TForm::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  SettleOnceTheFrameIsKnown();
}

void TForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  SettleOnceTheFrameIsKnown();
}

// A window manager adds its frame only after the window is mapped; the first-show placement
// is then redone once with the real frame so that outer size and position come out right.
void TForm::SettleOnceTheFrameIsKnown() {
  if (!shownOnce_ || frameSettled_ || FrameMargins() == placedWithMargins_) return;
  frameSettled_ = true;
  if (WindowState() == wsNormal) ApplyFirstShowPlacement();
  else ApplyMinimumSize();
}

void TForm::ApplyFirstShowPlacement() {
  placedWithMargins_ = FrameMargins();
  ApplyMinimumSize();
  const QSize extra = FrameExtra();
  QSize outer(pendingWidth_.value_or(designClientSize_.width() + extra.width()),
              pendingHeight_.value_or(designClientSize_.height() + extra.height()));
  outer = outer.expandedTo(minOuter_);

  const bool positionRestored = pendingLeft_ || pendingTop_;
  QPoint topLeft(pendingLeft_.value_or(frameGeometry().x()),
                 pendingTop_.value_or(frameGeometry().y()));
  const bool keepRestored = positionRestored && IsOnSomeScreen(QRect(topLeft, outer));
  if (position_ == poDesktopCenter && !keepRestored) {
    // Centred on the virtual desktop: truncating division, never left of or above its origin.
    const QRect desktop = VirtualDesktop();
    topLeft = QPoint(desktop.x() + std::max(0, (desktop.width() - outer.width()) / 2),
                     desktop.y() + std::max(0, (desktop.height() - outer.height()) / 2));
  }
  if (WindowState() == wsNormal) {
    resize(outer - extra);
    move(topLeft);
  } else {
    // A maximised or minimised form keeps this as the rectangle it returns to.
    setGeometry(QRect(topLeft + QPoint(FrameMargins().left(), FrameMargins().top()), outer - extra));
  }
}
