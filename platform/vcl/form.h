#pragma once
// Stand-in for the platform's form class: a top-level QWidget whose bounds are its OUTER
// rectangle (frame and caption included) in screen coordinates, with a window state, a
// minimum outer size and optional centring on the desktop at the first show.
//
// Before the first show the frame is unknown: bounds set then are recorded and applied at
// the first show, and they are applied again once the window system reports the frame, so
// that the outer rectangle is the one asked for.
#include <QMargins>
#include <QSize>
#include <QWidget>

#include <optional>

class TForm : public QWidget {
 public:
  enum TWindowState { wsNormal, wsMinimized, wsMaximized };
  enum TPosition { poDesigned, poDesktopCenter };

  explicit TForm(QWidget* parent = nullptr);

  // Before the first show the state is recorded and takes effect when the form is shown.
  TWindowState WindowState() const;
  void SetWindowState(TWindowState state);

  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }

  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);
  void SetHeight(int height);

  // Smallest outer size, frame included; turned into a client minimum once the frame is known.
  void SetMinOuterSize(int width, int height);

 protected:
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QMargins FrameMargins() const;
  QSize FrameExtra() const;
  void ApplyMinimumSize();
  void ApplyFirstShowPlacement();
  void SettleOnceTheFrameIsKnown();

  TPosition position_ = poDesigned;
  QSize minOuter_;
  bool shownOnce_ = false;
  bool frameSettled_ = false;
  QMargins placedWithMargins_;
  QSize designClientSize_;  // client size at the first show, for bounds never set
  // Bounds set before the first show, outer values.
  std::optional<int> pendingLeft_, pendingTop_, pendingWidth_, pendingHeight_;
};
