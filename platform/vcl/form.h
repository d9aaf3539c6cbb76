#pragma once
// Stand-in for the platform's form class: a top-level QWidget whose bounds are its OUTER
// rectangle (frame and caption included) in screen coordinates, with a window state, a
// minimum outer size and optional centring on the desktop at the first show.
//
// Before the first show the frame is unknown: bounds set then are recorded and applied at
// the first show, and they are applied again once the window system reports the frame, so
// that the outer rectangle is the one asked for. A window manager may add its frame after the
// window is mapped without moving or resizing it, so the form also looks for the frame on a
// short timer after the first show; when none comes, the first placement stands and is not
// made again. The last frame seen while shown is remembered: a hidden
// window (the destruction handler runs after the hide) still reports its outer rectangle.
#include <QMargins>
#include <QSize>
#include <QTimer>
#include <QWidget>
#include <optional>

class TForm : public QWidget {
  public:
    enum TWindowState { wsNormal, wsMinimized, wsMaximized };
    enum TPosition { poDesigned, poDesktopCenter };

    explicit TForm(QWidget* parent = nullptr);

    // The form's own state. Before the first show it is recorded and takes effect when the form
    // is shown. Minimising through the window system (title bar, taskbar) leaves it as it was:
    // only SetWindowState makes it wsMinimized, and a restore from minimised makes it normal or
    // maximised again.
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
    // Until then no minimum applies, so the client size is never enlarged on a guess.
    void SetMinOuterSize(int width, int height);

  protected:
    // The frame the window system reports around the client area right now; none while it does
    // not know it (yet). Tests override it to give the form a frame the offscreen platform lacks.
    virtual QMargins PlatformFrameMargins() const;

    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    TWindowState ShownState() const;  // what the window system shows now, minimised included
    void FollowShownState();
    QMargins FrameMargins() const;  // the reported frame while shown, else the last one seen
    QSize FrameExtra() const;
    bool FrameKnown() const;
    void NoteFrame();  // remembers the reported frame while shown
    void ApplyMinimumSize();
    void ApplyFirstShowPlacement();
    void SettleOnceTheFrameIsKnown(bool givingUp);
    void WatchTick();

    TPosition position_ = poDesigned;
    TWindowState ownState_ = wsNormal;
    QSize minOuter_;
    bool shownOnce_ = false;
    bool frameSettled_ = false;  // the first-show placement was made with the real frame
    QMargins placedWithMargins_;
    mutable QMargins lastFrame_;  // the last non-empty frame reported while shown
    QTimer frameWatch_;
    int frameWatchTicks_ = 0;
    QSize designClientSize_;  // client size at the first show, for bounds never set
    // Bounds set before the first show, outer values.
    std::optional<int> pendingLeft_, pendingTop_, pendingWidth_, pendingHeight_;
};
