/*
 * Chooses between two fixed sets of shades by the text colour they must carry. WorstContrast
 * scores a set by its least readable background, from luminances computed on linear channels. The
 * better score wins, light on a tie.
 */
#include "app/highlight_colours.h"

#include <algorithm>
#include <cmath>

namespace HighlightColours {
namespace {

const Shades kLight{QColor(255, 236, 140), QColor(255, 200, 100), QColor(120, 190, 255),
                    QColor(190, 90, 0)};
const Shades kDark{QColor(110, 90, 0), QColor(130, 70, 20), QColor(20, 70, 140),
                   QColor(255, 190, 60)};

// Undoes the sRGB curve for a channel between 0 and 1: 0.5 becomes about 0.214.
double Linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& colour) {
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) +
           0.0722 * Linear(rgb.blueF());
}

double WorstContrast(const Shades& shades, const QColor& text) {
    return std::min({ContrastRatio(shades.match, text), ContrastRatio(shades.alternate, text),
                     ContrastRatio(shades.selected, text)});
}

}  // namespace

Shades For(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    return WorstContrast(kLight, text) >= WorstContrast(kDark, text) ? kLight : kDark;
}

double ContrastRatio(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // Sorting the luminances makes the argument order irrelevant, and 0.05 keeps the divisor above
    // zero for black.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace HighlightColours
