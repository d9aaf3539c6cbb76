#pragma once
// Shows where the matches of the last run are in the subject field: every match on a light
// background, and the span of the clicked result line on a stronger one, selected and scrolled
// into view. The positions are the run's own places (RunPlaces: the engine's array of offsets
// of the run's one search); with an engine that does not lend them out, they come from a search
// of its own after the run, so the run's calls stay as they are. Only the matches in the visible
// part of the field are read (a binary search on the starts, then forward), so a million
// matches cost no more than a few. Matches take two shades by the parity of their index, so
// that two matches side by side read as two; an empty match, which has no text to colour, is
// a narrow bar at its place, drawn over the text by a widget laid on the field's viewport.
#include <QObject>
#include <QPlainTextEdit>
#include <optional>
#include <string>

#include "app/run_places.h"
#include "platform/com/com_ptr.h"
#include "regex_layer/regex_interfaces.h"

class MatchHighlighter : public QObject {
  public:
    struct Span {
        int start = 0;
        int length = 0;
        bool operator==(const Span&) const = default;
    };

    explicit MatchHighlighter(QPlainTextEdit* subject);

    // Shows the run's places.
    void Show(SharedRunPlaces places);
    // For an engine without places: searches `subject` again with the run's pattern and options;
    // any failure leaves no highlight (the run has reported its own).
    void Show(std::u16string_view pattern, VBScriptRegex::TRegexOptions options,
              std::u16string_view subject);
    // Removes every highlight (the subject or the pattern was edited).
    void Clear();
    // Selects the span of match `match` (or of its sub-match `subMatch` when >= 0).
    void Select(int match, int subMatch);

    // What is highlighted now, in the field's positions: the visible matches, then the
    // selected span if any.
    std::vector<Span> Highlighted() const { return shown_; }
    // The places of the visible empty matches, marked by a bar.
    const std::vector<int>& EmptyMarks() const { return empties_; }
    std::optional<Span> Selected() const { return selected_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    class EmptyMarkLayer;

    Span MatchSpan(int index) const;
    std::optional<Span> SubMatchSpan(int match, int subMatch) const;
    void Repaint();

    QPlainTextEdit* subject_;
    QObject* viewport_;  // the field's viewport, watched for its resizes
    bool Showing() const { return places_ || matches_; }

    SharedRunPlaces places_;                                // the run's places, or
    com::ComPtr<VBScriptRegex::IMatchCollection> matches_;  // the search of its own
    int count_ = 0;
    std::vector<Span> shown_;
    std::vector<int> empties_;
    EmptyMarkLayer* emptyLayer_;
    std::optional<Span> selected_;
};
