#include "platform/vcl/band_splitter.h"

#include <QMouseEvent>
#include <algorithm>

TBandSplitter::TBandSplitter(QWidget* parent) : QSplitter(Qt::Vertical, parent) {}

void TBandSplitter::SetFollowingBand(int index) {
    followingBand_ = index;
    for (int i = 0; i < count(); ++i) setStretchFactor(i, i == index ? 1 : 0);
}

QSplitterHandle* TBandSplitter::createHandle() {
    return new TBandSplitterHandle(this);
}

TBandSplitterHandle::TBandSplitterHandle(TBandSplitter* parent)
    : QSplitterHandle(Qt::Vertical, parent) {}

void TBandSplitterHandle::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QSplitterHandle::mousePressEvent(event);
        return;
    }
    dragging_ = true;
    grabOffset_ = event->position().toPoint().y();
}

void TBandSplitterHandle::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    // The bar's position is that of its visible line, inside the wider grab area of the widget.
    const QPoint inSplitter = splitter()->mapFromGlobal(event->globalPosition().toPoint());
    moveSplitter(Limited(inSplitter.y() - grabOffset_ + contentsMargins().top()));
}

void TBandSplitterHandle::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QSplitterHandle::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
}

// QSplitter keeps each band at its minimum but, once the band next to a bar is at its
// minimum, goes on by squeezing the bands beyond it; the bar stops there instead. The limit is
// taken relative to where the bar is now: moving it by d changes the following band by d.
int TBandSplitterHandle::Limited(int position) {
    const auto* bands = static_cast<const TBandSplitter*>(splitter());
    const int following = bands->FollowingBand();
    if (following < 0 || following >= bands->count()) return position;
    const QWidget* band = bands->widget(following);
    const int spare = band->height() - band->minimumHeight();
    const int now = y() + contentsMargins().top();
    const int index = bands->indexOf(this);
    if (index == following) return std::min(position, now + spare);      // the bar above it
    if (index == following + 1) return std::max(position, now - spare);  // the bar below it
    return position;
}
