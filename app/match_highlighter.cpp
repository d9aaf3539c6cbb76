#include "app/match_highlighter.h"

#include <QEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include "app/highlight_colours.h"
#include "platform/com/variant.h"
#include "regex_layer/regex.h"

namespace {

// At most this many matches are drawn in one view (a view holds far fewer characters).
constexpr int kMostPerView = 20000;

QTextEdit::ExtraSelection Mark(QPlainTextEdit* field, MatchHighlighter::Span span,
                               const QColor& colour) {
    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(field->document());
    mark.cursor.setPosition(span.start);
    mark.cursor.setPosition(span.start + span.length, QTextCursor::KeepAnchor);
    mark.format.setBackground(colour);
    return mark;
}

}  // namespace

// Covers the viewport, lets every mouse event through, and draws a bar where each visible empty
// match is (two pixels wide, ending at the text cursor's place there, in the empty-match colour).
class MatchHighlighter::EmptyMarkLayer : public QWidget {
  public:
    explicit EmptyMarkLayer(MatchHighlighter& owner)
        : QWidget(owner.subject_->viewport()), owner_(owner) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }
    // Follows the viewport (a scroll moves its children) and the marks to draw.
    void Follow() {
        setGeometry(owner_.subject_->viewport()->rect());
        setVisible(!owner_.empties_.empty());
        update();
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const QColor colour = HighlightColours::For(owner_.subject_->palette()).empty;
        QTextCursor at(owner_.subject_->document());
        for (const int position : owner_.empties_) {
            at.setPosition(position);
            const QRect caret = owner_.subject_->cursorRect(at);
            painter.fillRect(QRect(caret.left() - 1, caret.top(), 2, caret.height()), colour);
        }
    }

  private:
    MatchHighlighter& owner_;
};

MatchHighlighter::MatchHighlighter(QPlainTextEdit* subject)
    : QObject(subject),
      subject_(subject),
      viewport_(subject->viewport()),
      emptyLayer_(new EmptyMarkLayer(*this)) {
    connect(subject_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Repaint(); });
    connect(subject_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { Repaint(); });
    viewport_->installEventFilter(this);
}

bool MatchHighlighter::eventFilter(QObject* watched, QEvent* event) {
    // The viewport kept from the start: while the field is destroyed its children's removal
    // still comes through here, when the field is no longer a QPlainTextEdit to ask.
    if (event->type() == QEvent::Resize && watched == viewport_) Repaint();
    return false;
}

void MatchHighlighter::Show(std::u16string_view pattern, VBScriptRegex::TRegexOptions options,
                            std::u16string_view subject) {
    Clear();
    try {
        matches_ = VBScriptRegex::Regex::Create(pattern, options)->ExecuteAll(subject);
        count_ = matches_->GetCount();
    } catch (...) {
        matches_ = nullptr;  // nothing to show; the run has reported its own failures
        count_ = 0;
    }
    Repaint();
}

void MatchHighlighter::Show(SharedRunPlaces places) {
    Clear();
    places_ = std::move(places);
    count_ = places_ ? places_->Table().count : 0;
    Repaint();
}

void MatchHighlighter::Clear() {
    places_.reset();
    matches_ = nullptr;
    count_ = 0;
    selected_.reset();
    if (!shown_.empty() || !subject_->extraSelections().isEmpty()) {
        shown_.clear();
        subject_->setExtraSelections({});
    }
    if (!empties_.empty()) {
        empties_.clear();
        emptyLayer_->Follow();
    }
}

MatchHighlighter::Span MatchHighlighter::MatchSpan(int index) const {
    if (places_) {
        const VBScriptRegex::MatchTable& table = places_->Table();
        return {table.Start(index), table.End(index) - table.Start(index)};
    }
    const com::ComPtr<VBScriptRegex::IMatch> match = matches_->GetItem(index);
    return {match->GetFirstIndex(), match->GetLength()};
}

// The span starts where the engine says the group starts. An engine that gives only the text
// leaves a guess: the first occurrence of that text inside its match.
std::optional<MatchHighlighter::Span> MatchHighlighter::SubMatchSpan(int match,
                                                                     int subMatch) const {
    if (places_) {
        const VBScriptRegex::MatchTable& table = places_->Table();
        if (subMatch >= table.groupCount) return std::nullopt;
        const std::int32_t start = table.GroupStart(match, subMatch);
        if (start < 0) return std::nullopt;
        return Span{start, table.GroupEnd(match, subMatch) - start};
    }
    const com::ComPtr<VBScriptRegex::IMatch> item = matches_->GetItem(match);
    const com::ComPtr<VBScriptRegex::ISubMatches> subMatches = item->GetSubMatches();
    const com::Variant value = subMatches->GetItem(subMatch);
    if (value.vt() != com::VT_BSTR) return std::nullopt;  // the group took no part
    const std::u16string text = value.ToText();
    if (const std::optional<std::int32_t> start = subMatches->FirstIndexOf(subMatch)) {
        if (*start < 0) return std::nullopt;
        return Span{*start, static_cast<int>(text.size())};
    }
    const std::u16string whole = item->GetValue();
    const std::size_t at = whole.find(text);
    if (at == std::u16string::npos) return std::nullopt;
    return Span{item->GetFirstIndex() + static_cast<int>(at), static_cast<int>(text.size())};
}

void MatchHighlighter::Select(int match, int subMatch) {
    if (!Showing() || match < 0 || match >= count_) return;
    try {
        selected_ = subMatch < 0 ? std::optional(MatchSpan(match)) : SubMatchSpan(match, subMatch);
    } catch (...) {
        selected_.reset();
    }
    if (selected_) {
        QTextCursor cursor(subject_->document());
        cursor.setPosition(selected_->start);
        cursor.setPosition(selected_->start + selected_->length, QTextCursor::KeepAnchor);
        subject_->setTextCursor(cursor);
        subject_->ensureCursorVisible();
    }
    Repaint();
}

void MatchHighlighter::Repaint() {
    if (!Showing()) return;
    const int first = subject_->cursorForPosition(QPoint(0, 0)).position();
    const QRect view = subject_->viewport()->rect();
    const int last = subject_->cursorForPosition(view.bottomRight()).position();
    std::vector<Span> visible;
    std::vector<int> shades;  // the index parity of each visible match
    std::vector<int> empties;
    try {
        // The first match that ends at or after the view's first position; matches are ordered
        // and do not overlap, so their ends grow with their index.
        int low = 0, high = count_;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            const Span span = MatchSpan(middle);
            if (span.start + span.length < first)
                low = middle + 1;
            else
                high = middle;
        }
        for (int i = low; i < count_ && int(visible.size() + empties.size()) < kMostPerView; ++i) {
            const Span span = MatchSpan(i);
            if (span.start > last) break;
            if (span.length > 0) {
                visible.push_back(span);
                shades.push_back(i % 2);
            } else if (span.start >= first) {
                empties.push_back(span.start);
            }
        }
    } catch (...) {
        visible.clear();
        empties.clear();
    }
    QList<QTextEdit::ExtraSelection> marks;
    // Chosen at each paint, so that a change of palette shows at the next one.
    const HighlightColours::Shades colours = HighlightColours::For(subject_->palette());
    for (std::size_t i = 0; i < visible.size(); ++i)
        marks << Mark(subject_, visible[i], shades[i] ? colours.alternate : colours.match);
    if (selected_) marks << Mark(subject_, *selected_, colours.selected);
    shown_ = std::move(visible);
    empties_ = std::move(empties);
    subject_->setExtraSelections(marks);
    emptyLayer_->Follow();
}
