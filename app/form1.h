#pragma once
// The tester window: a pattern field, a subject field, "Tester" and "Quitter", the result list
// and the read-only value field, in horizontal bands separated by two splitters.
//
//   Panel1   "Expression : " edtPattern                       24 px, fixed
//   Panel2   "Texte : "      edtText                          100 px, at least 100
//   Splitter2
//   Panel3   Panel5 "Résultats : " lstMatches | Panel4 btnGO/btnQuitter   the rest, at least 100
//   Splitter1
//   Panel6   "Valeur : "     edtValeur                        50 px, at least 50
//
// Every handler runs inside ErrorBox::RunHandler: what leaves it is shown in the error box.
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QSplitterHandle>
#include <string>

#include "platform/vcl/form.h"
#include "support/result_lines.h"

class ResultListModel;
class RunOptionsPanel;
class MatchHighlighter;
class ResultMenu;
class PatternHistoryKeys;

class TForm1 : public TForm {
  public:
    // Sets Form1 to the new window first thing, builds the controls, then runs FormCreate.
    explicit TForm1(QWidget* parent = nullptr);
    // Runs FormDestroy before any control is freed, then resets Form1.
    ~TForm1() override;

    QLineEdit* edtPattern;
    QFrame* Panel1;
    QLabel* Label1;
    QFrame* Panel2;
    QLabel* Label2;
    QFrame* Panel3;
    QFrame* Panel4;
    QPushButton* btnGO;
    QPushButton* btnQuitter;
    QFrame* Panel5;
    QListView* lstMatches;
    QLabel* Label3;
    QPlainTextEdit* edtText;
    QSplitterHandle* Splitter1;  // between the result band and the value band
    QFrame* Panel6;
    QLabel* Label4;
    QPlainTextEdit* edtValeur;
    QSplitterHandle* Splitter2;  // between the subject band and the result band

    // Beside the described controls: the run's option switches, under "Tester".
    RunOptionsPanel* pnlOptions;
    // Where the last run's matches are in edtText.
    MatchHighlighter* Highlights;
    // The list's context menu: copy, save, replace.
    ResultMenu* Results;
    // The patterns of the last runs, offered by Up and Down in edtPattern.
    PatternHistoryKeys* History;

    void btnGOClick(QObject* Sender);
    void btnQuitterClick(QObject* Sender);
    void FormCreate(QObject* Sender);
    void FormResize(QObject* Sender);
    void lstMatchesClick(QObject* Sender);
    void FormDestroy(QObject* Sender);

    // The lines behind lstMatches.
    ResultListModel& Matches() const { return *matches_; }
    // The number of matches of the last run that got as far as counting them.
    int LastMatchCount() const { return lastMatchCount_; }
    // How many matches the list shows lines of (all of them, unless the run stopped early).
    int ListedMatches() const;
    // Shows the last run's count line (empty: none), which an edit then marks out of date.
    void ShowRunSummary(const QString& summary);
    // The subject as the run reads it.
    QString SubjectText() const;

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;  // the list's mouse presses

  private:
    void CreateControls();
    QFrame* CreatePatternBand();
    QFrame* CreateSubjectBand();
    QFrame* CreateResultBand();
    QFrame* CreateValueBand();
    void ConnectHandlers();
    void SetTabOrder();

    // One result line at the end of the list, with the match and sub-match it stands for.
    void AddLine(std::u16string_view line, ResultLines::LinePlace place);
    int SelectedIndex() const;  // -1 when no line is selected

    void MarkOutOfDate();  // the pattern, the subject or an option changed after the run

    ResultListModel* matches_ = nullptr;
    QString runSummary_;
    bool pressing_ = false;        // a mouse button is down on the list
    bool handledByPress_ = false;  // this click's line was handled when the selection changed
    int lastMatchCount_ = 0;
    QSplitter* bands_ = nullptr;  // holds Panel2, Panel3 and Panel6 and owns both splitter bars
};

// The one window of the program; set before its construction runs.
extern TForm1* Form1;
