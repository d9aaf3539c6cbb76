// The subject's highlights drawn on a light and on a dark palette: the text colour of each
// palette keeps a contrast ratio of at least 4.5:1 (WCAG) on every highlight as drawn, and the
// light palette keeps the window's usual shades.
#include "app/highlight_colours.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextBlock>
#include <memory>

#include "app/match_highlighter.h"
#include "engine/com/server.h"
#include "platform/com/runtime.h"

namespace {

QPalette FieldPalette(const QColor& base, const QColor& text) {
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Base, base);
        palette.setColor(group, QPalette::Window, base);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::WindowText, text);
    }
    return palette;
}

// Two runs of blanks (no glyph drawn in them) are the matches; the second is the selected span.
const QString kSubject = QStringLiteral("a      b      c");
constexpr int kFirst = 1, kSecond = 8, kLength = 6;

class HighlightColoursTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(com::SUCCEEDED(com::CoInitialize(nullptr)));
        engineClass_ = vantello::engine::com_server::RegisterRegExpClass();
    }
    void TearDown() override {
        engineClass_.reset();
        com::CoUninitialize();
    }

    // The colour drawn in the middle of the span at `start` of the field drawn with `palette`.
    struct Drawn {
        QColor match, selected;
    };
    static Drawn Draw(const QPalette& palette) {
        QPlainTextEdit field;
        field.setPalette(palette);
        field.resize(400, 120);
        field.setPlainText(kSubject);
        field.show();
        MatchHighlighter highlights(&field);
        highlights.Show(u" +", {}, kSubject.toStdU16String());
        highlights.Select(1, -1);
        // The field's own selection would paint over the span; the highlight stays.
        QTextCursor cursor(field.document());
        field.setTextCursor(cursor);
        const QImage image = field.viewport()->grab().toImage();
        const auto middle = [&field, &image](int start) {
            QTextCursor at(field.document());
            at.setPosition(start);
            const QRect from = field.cursorRect(at);
            at.setPosition(start + kLength);
            const QRect to = field.cursorRect(at);
            return image.pixelColor((from.left() + to.left()) / 2, from.center().y());
        };
        EXPECT_EQ(highlights.Highlighted().size(), 2u);
        return {middle(kFirst), middle(kSecond)};
    }

    std::unique_ptr<com::ClassRegistration> engineClass_;
};

TEST_F(HighlightColoursTest, ContrastRatioFollowsTheWcagFormula) {
    EXPECT_DOUBLE_EQ(HighlightColours::ContrastRatio(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(HighlightColours::ContrastRatio(Qt::white, Qt::black), 21.0);
    EXPECT_DOUBLE_EQ(HighlightColours::ContrastRatio(QColor(90, 90, 90), QColor(90, 90, 90)), 1.0);
    // #777777 on white: 4.48, just under the 4.5 that text needs.
    EXPECT_NEAR(HighlightColours::ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
}

TEST_F(HighlightColoursTest, TextIsReadableOnEveryHighlightOfLightAndDarkPalettes) {
    const struct {
        const char* name;
        QPalette palette;
    } palettes[] = {
        {"light", FieldPalette(Qt::white, Qt::black)},
        {"light grey text", FieldPalette(QColor(250, 250, 250), QColor(40, 40, 40))},
        {"dark", FieldPalette(QColor(42, 42, 42), Qt::white)},
        {"dark grey text", FieldPalette(QColor(30, 30, 30), QColor(220, 220, 220))},
    };
    for (const auto& p : palettes) {
        SCOPED_TRACE(p.name);
        const Drawn drawn = Draw(p.palette);
        const QColor text = p.palette.color(QPalette::Active, QPalette::Text);
        const QColor base = p.palette.color(QPalette::Active, QPalette::Base);
        EXPECT_NE(drawn.match, base);  // the highlight was drawn where it was sampled
        EXPECT_NE(drawn.selected, base);
        EXPECT_NE(drawn.match, drawn.selected);
        EXPECT_GE(HighlightColours::ContrastRatio(text, drawn.match), 4.5)
            << drawn.match.name().toStdString();
        EXPECT_GE(HighlightColours::ContrastRatio(text, drawn.selected), 4.5)
            << drawn.selected.name().toStdString();
    }
}

// Two matches side by side take two shades, each readable; an empty match is a bar that stands
// out from the field (3:1, the contrast asked of marks that hold no text).
TEST_F(HighlightColoursTest, AdjacentMatchesDifferAndAnEmptyMatchIsABar) {
    for (const QPalette& palette : {FieldPalette(Qt::white, Qt::black),
                                    FieldPalette(QColor(30, 30, 30), QColor(220, 220, 220))}) {
        const QColor text = palette.color(QPalette::Active, QPalette::Text);
        const QColor base = palette.color(QPalette::Active, QPalette::Base);
        QPlainTextEdit field;
        field.setPalette(palette);
        field.resize(400, 120);
        field.setPlainText(kSubject);
        field.show();
        MatchHighlighter highlights(&field);
        const auto pixelAt = [&](int position, int dx) {
            QTextCursor at(field.document());
            at.setPosition(position);
            const QRect caret = field.cursorRect(at);
            field.setTextCursor(QTextCursor(field.document()));  // no selection painted
            return field.viewport()->grab().toImage().pixelColor(caret.left() + dx,
                                                                 caret.center().y());
        };
        const QColor before = pixelAt(kSecond, -1);
        EXPECT_EQ(before, base);
        // "   " matches the first run of blanks as two matches: [1, 4) and [4, 7).
        highlights.Show(u"   |(?=b)", {}, kSubject.toStdU16String());
        ASSERT_GE(highlights.Highlighted().size(), 2u);
        EXPECT_EQ(highlights.Highlighted()[0], (MatchHighlighter::Span{1, 3}));
        EXPECT_EQ(highlights.Highlighted()[1], (MatchHighlighter::Span{4, 3}));
        const QColor first = pixelAt(2, 0), second = pixelAt(5, 0);
        EXPECT_NE(first, second);
        for (const QColor& shade : {first, second}) {
            EXPECT_NE(shade, base);
            EXPECT_GE(HighlightColours::ContrastRatio(text, shade), 4.5)
                << shade.name().toStdString();
        }
        // The empty match before "b" (offset 7): a bar on the blank before it.
        EXPECT_EQ(highlights.EmptyMarks(), std::vector<int>{7});
        const QColor bar = pixelAt(7, -1);
        EXPECT_NE(bar, base);
        EXPECT_GE(HighlightColours::ContrastRatio(bar, base), 3.0) << bar.name().toStdString();
        highlights.Clear();
        EXPECT_TRUE(highlights.EmptyMarks().empty());
        EXPECT_EQ(pixelAt(7, -1), base);
    }
}

TEST_F(HighlightColoursTest, ALightPaletteKeepsTheUsualShades) {
    const HighlightColours::Shades shades =
        HighlightColours::For(FieldPalette(Qt::white, Qt::black));
    EXPECT_EQ(shades.match, QColor(255, 236, 140));
    EXPECT_EQ(shades.selected, QColor(120, 190, 255));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
