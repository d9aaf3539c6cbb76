#pragma once
// The backgrounds of the subject's highlights, chosen against the field's text colour so that
// the text stays readable on them: the light shades under dark text (a light palette, the
// colours the window always had), dark shades under light text (a dark palette). The text
// keeps a contrast of at least 4.5:1 on each background; the empty-match bar, which holds no
// text, stands out from the field's base colour.
#include <QColor>
#include <QPalette>

namespace HighlightColours {

struct Shades {
    QColor match;      // every match of even index (the first, the third, ...)
    QColor alternate;  // every match of odd index, so that adjacent matches stay apart
    QColor selected;   // the clicked line's span
    QColor empty;      // the bar that marks an empty match (no text to put a background on)
};

// The shades for a field drawn with `palette` (its Text colour on them).
Shades For(const QPalette& palette);

// The contrast ratio of two colours by the WCAG 2 formula: (L1 + 0.05) / (L2 + 0.05) with
// L1 >= L2 their relative luminances; 1 for equal colours, 21 for black on white.
double ContrastRatio(const QColor& a, const QColor& b);

}  // namespace HighlightColours
