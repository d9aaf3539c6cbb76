/*
 * Both edits apply the pause rule first, so a Backspace after a long pause finds nothing left to
 * remove.
 */
#include "platform/vcl/type_ahead.h"

void TTypeAhead::StartAfreshAfterAPause(qint64 nowMs) {
    // The gap is measured from the previous key, not from the first one collected.
    if (nowMs - lastKeyMs_ >= kPauseMs) collected_.clear();
    lastKeyMs_ = nowMs;
}

const QString& TTypeAhead::Type(const QString& text, qint64 nowMs) {
    StartAfreshAfterAPause(nowMs);
    collected_ += text;
    return collected_;
}

const QString& TTypeAhead::Backspace(qint64 nowMs) {
    StartAfreshAfterAPause(nowMs);
    if (!collected_.isEmpty()) collected_.chop(1);
    return collected_;
}
