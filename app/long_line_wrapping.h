#pragma once
// A multi-line field wraps its lines at its width, until a line grows past kLongLine characters:
// Qt wraps a line that has no break opportunity (base64, a minified file) character by
// character, at a cost that grows with the square of its length (a 400,000-character line took
// many seconds to appear), so the field then stops wrapping and scrolls sideways instead. It
// wraps again once no line is that long. The switch off happens as the text changes, before the
// field lays the long line out; the switch back is checked once the edits of an event are done.
#include <QPlainTextEdit>

namespace LongLineWrapping {

constexpr int kLongLine = 10'000;

// Watches `field`'s text; the field must wrap at its width (QPlainTextEdit::WidgetWidth).
void Install(QPlainTextEdit& field);

}  // namespace LongLineWrapping
