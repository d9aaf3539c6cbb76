#pragma once
// A vertical stack of bands with splitter bars between them, where one band (the following
// band) takes whatever height the others leave, like a client-aligned panel between docked
// ones. Dragging a bar changes only the band on its far side and the following band: when the
// following band reaches its minimum height the bar stops, it never squeezes a third band.
// The following band must lie next to every bar that the user drags.
#include <QSplitter>
#include <QSplitterHandle>

class TBandSplitter : public QSplitter {
  public:
    explicit TBandSplitter(QWidget* parent = nullptr);

    // The band (by index) that follows the window's height; the bars next to it stop at its
    // minimum height.
    void SetFollowingBand(int index);
    int FollowingBand() const { return followingBand_; }

  protected:
    QSplitterHandle* createHandle() override;

  private:
    int followingBand_ = -1;
};

// The bar: a drag moves it by the mouse, limited as described above.
class TBandSplitterHandle : public QSplitterHandle {
  public:
    explicit TBandSplitterHandle(TBandSplitter* parent);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    int Limited(int position);  // the bar's top edge, kept off the following band's minimum

    bool dragging_ = false;
    int grabOffset_ = 0;  // where in the bar the mouse took it
};
