#pragma once
// "Détails" (F1, or "Détails…" in the result list's menu): a second, non-modal window beside the
// tester, placed and sized like "Remplacer…" and its placement kept under the window's key
// ("DetailsLeft", "DetailsTop", "DetailsWidth", "DetailsHeight"). Its tabs follow the pattern
// field, the switches and the last run as they change, without a search of their own:
//   Explication     the engine's own parse as a tree of described nodes (engine/analysis); a
//                   node selects its text in the pattern field, the cursor there selects its node
//   Pièges          where this flavour reads the pattern unlike PCRE, .NET or JavaScript
//   Code            VBScript, VBA and JScript code to paste (support/code_snippets)
//   Aide-mémoire    the accepted syntax; a click on an example puts it in the pattern field
//   Correspondances the last run's matches as a sortable table (DetailsMatchModel)
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

class TForm1;
class DetailsMatchModel;

class DetailsWindow : public QWidget {
    Q_OBJECT  // so that findChild<DetailsWindow*> finds this window and no other widget

        public : explicit DetailsWindow(TForm1& form);
    ~DetailsWindow() override;

    QTabWidget* tabs;
    QTreeWidget* treExplanation;
    QLabel* lblExplanationError;
    QTreeWidget* lstPitfalls;
    QComboBox* cboLanguage;
    QPlainTextEdit* edtCode;
    QLabel* lblCodeNote;
    QPushButton* btnCopyCode;
    QTableWidget* tblCheatSheet;
    QTableView* tblMatches;
    QLabel* lblMatches;
    QPushButton* btnCopyMatches;

    DetailsMatchModel& Matches() const { return *matches_; }

    // Reads the pattern field and the switches again (explanation, pitfalls, code).
    void FollowPattern();
    // Reads the last run's places again (the table).
    void FollowRun();
    // Selects the deepest node whose text holds the pattern field's cursor.
    void SelectNodeAtCursor();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void BuildExplanationTab();
    void BuildPitfallsTab();
    void BuildCodeTab();
    void BuildCheatSheetTab();
    void BuildMatchesTab();
    void UpdateCode();
    void SavePlacement();

    TForm1& form_;
    DetailsMatchModel* matches_;
    bool syncing_ = false;  // a selection made here, not by the user
};

// The window of `form` (made at the first call, then reused), shown and raised.
DetailsWindow* OpenDetailsWindow(TForm1& form);
