/*
 * Builds five tabs that mirror the main form's pattern field, its switches and its last run. The
 * constructor connects to the form's signals and then fills the tabs once itself, because signals
 * report later changes only. FollowPattern analyses the pattern, refills the tree and the pitfalls
 * and ends in UpdateCode, while FollowRun hands the run's places to the table model. Selection
 * goes both ways between the tree and the pattern field, and syncing_ stops one direction from
 * setting off the other.
 */
#include "app/details_window.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/details_match_model.h"
#include "app/form1.h"
#include "app/result_list_model.h"
#include "app/run_options_panel.h"
#include "app/second_window_placement.h"
#include "app/window_texts.h"
#include "engine/analysis/analysis.h"
#include "engine/analysis/cheat_sheet.h"
#include "support/code_snippets.h"

namespace analysis = vantello::engine::analysis;

namespace {

// Both roles are kept on column 0 of the tree and pitfall items: the range of the item's text in
// the pattern, end excluded. The offsets count UTF-16 units, as QString does, so they go to
// setSelection unchanged.
constexpr int kBeginRole = Qt::UserRole;
constexpr int kEndRole = Qt::UserRole + 1;

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}
QString Utf16(std::u16string_view text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

unsigned EngineFlags(const TForm1& form) {
    return (form.pnlOptions->chkIgnoreCase->isChecked() ? vantello::engine::kIgnoreCase : 0u) |
           (form.pnlOptions->chkMultiline->isChecked() ? vantello::engine::kMultiline : 0u);
}

}  // namespace

// The form is the parent, so it deletes this window with itself, and Qt::Window still makes it a
// separate top-level window. The model is made before the tabs because BuildMatchesTab gives it to
// the view. The order of the Build calls fixes the tab indexes, and FollowPattern counts on the
// pitfalls being at index 1.
DetailsWindow::DetailsWindow(TForm1& form)
    : QWidget(&form, Qt::Window), form_(form), matches_(new DetailsMatchModel(this)) {
    setWindowTitle(QStringLiteral("Détails"));
    auto* layout = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    layout->addWidget(tabs);
    BuildExplanationTab();
    BuildPitfallsTab();
    BuildCodeTab();
    BuildCheatSheetTab();
    BuildMatchesTab();
    SecondWindowPlacement::Restore(*this, SecondWindowPlacement::kDetails, form);

    connect(form.edtPattern, &QLineEdit::textChanged, this, [this] { FollowPattern(); });
    connect(form.edtPattern, &QLineEdit::cursorPositionChanged, this,
            [this] { SelectNodeAtCursor(); });
    connect(form.pnlOptions->chkIgnoreCase, &QCheckBox::toggled, this, [this] { FollowPattern(); });
    connect(form.pnlOptions->chkMultiline, &QCheckBox::toggled, this, [this] { FollowPattern(); });
    // A run ends by resetting the list or appending to it: the table follows its places.
    connect(&form.Matches(), &QAbstractItemModel::modelReset, this, [this] { FollowRun(); });
    connect(&form.Matches(), &QAbstractItemModel::rowsInserted, this, [this] { FollowRun(); });
    FollowPattern();
    FollowRun();
}

DetailsWindow::~DetailsWindow() = default;

void DetailsWindow::BuildExplanationTab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    lblExplanationError = new QLabel(page);
    lblExplanationError->setWordWrap(true);
    lblExplanationError->setStyleSheet(QStringLiteral("color: #b00000"));
    treExplanation = new QTreeWidget(page);
    treExplanation->setColumnCount(2);
    treExplanation->setHeaderLabels({QStringLiteral("Élément"), QStringLiteral("Texte")});
    treExplanation->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    layout->addWidget(lblExplanationError);
    layout->addWidget(treExplanation);
    tabs->addTab(page, QStringLiteral("Explication"));
    // Clearing the tree can report a null current item, hence the test. The flag is needed because
    // setSelection moves the cursor to the end of the selection: choosing a node at 2 to 5 leaves
    // it at 5, outside that node, and SelectNodeAtCursor would then move the tree to another one.
    connect(treExplanation, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (syncing_ || !item) return;
        const int begin = item->data(0, kBeginRole).toInt();
        const int end = item->data(0, kEndRole).toInt();
        syncing_ = true;
        form_.edtPattern->setSelection(begin, end - begin);
        syncing_ = false;
    });
}

void DetailsWindow::BuildPitfallsTab() {
    lstPitfalls = new QTreeWidget(this);
    lstPitfalls->setColumnCount(2);
    lstPitfalls->setHeaderLabels({QStringLiteral("Texte"), QStringLiteral("Remarque")});
    lstPitfalls->setRootIsDecorated(false);
    lstPitfalls->setWordWrap(true);
    lstPitfalls->header()->setStretchLastSection(true);
    tabs->addTab(lstPitfalls, QStringLiteral("Pièges"));
    // SelectNodeAtCursor moves the explanation tree only, so this handler has no echo of its own
    // to test for. It still sets the flag, which leaves the tree where it is while the pitfall's
    // text is selected.
    connect(lstPitfalls, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item) return;
        const int begin = item->data(0, kBeginRole).toInt();
        syncing_ = true;
        form_.edtPattern->setSelection(begin, item->data(0, kEndRole).toInt() - begin);
        syncing_ = false;
    });
}

void DetailsWindow::BuildCodeTab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    cboLanguage = new QComboBox(page);
    // UpdateCode casts the index of the chosen entry to CodeSnippets::Language, so the entries
    // must keep the order of that enumeration.
    cboLanguage->addItems({QStringLiteral("VBScript"), QStringLiteral("VBA (liaison tardive)"),
                           QStringLiteral("VBA (référence VBScript Regular Expressions 5.5)"),
                           QStringLiteral("JScript")});
    btnCopyCode = new QPushButton(QStringLiteral("Copier"), page);
    btnCopyCode->setAutoDefault(false);
    top->addWidget(cboLanguage, 1);
    top->addWidget(btnCopyCode);
    lblCodeNote = new QLabel(page);
    lblCodeNote->setWordWrap(true);
    lblCodeNote->setStyleSheet(QStringLiteral("color: #b00000"));
    edtCode = new QPlainTextEdit(page);
    edtCode->setReadOnly(true);
    edtCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    edtCode->setFont(QFont(QStringLiteral("Monospace")));
    layout->addLayout(top);
    layout->addWidget(lblCodeNote);
    layout->addWidget(edtCode);
    tabs->addTab(page, QStringLiteral("Code"));
    // Connected last on purpose: adding the first entry already changes the current index from -1
    // to 0, and UpdateCode would then run before edtCode and lblCodeNote exist.
    connect(cboLanguage, &QComboBox::currentIndexChanged, this, [this] { UpdateCode(); });
    connect(btnCopyCode, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(edtCode->toPlainText()); });
}

void DetailsWindow::BuildCheatSheetTab() {
    const auto& lines = analysis::CheatSheet();
    tblCheatSheet = new QTableWidget(int(lines.size()), 3, this);
    tblCheatSheet->setHorizontalHeaderLabels(
        {QStringLiteral("Écriture"), QStringLiteral("Sens"), QStringLiteral("Exemple (cliquer)")});
    tblCheatSheet->verticalHeader()->setVisible(false);
    // A click copies the text of the cell into the pattern field, so the cells must not be
    // editable.
    tblCheatSheet->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tblCheatSheet->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int row = 0; row < int(lines.size()); ++row) {
        const analysis::CheatSheetLine& line = lines[std::size_t(row)];
        tblCheatSheet->setItem(row, 0, new QTableWidgetItem(Utf8(line.syntax)));
        tblCheatSheet->setItem(row, 1, new QTableWidgetItem(Utf8(line.meaning)));
        auto* example = new QTableWidgetItem(Utf16(line.example));
        example->setForeground(QColor(0x00, 0x40, 0xA0));
        example->setToolTip(QStringLiteral("Mettre cet exemple dans le champ de l'expression"));
        tblCheatSheet->setItem(row, 2, example);
    }
    tblCheatSheet->resizeColumnToContents(0);
    tblCheatSheet->resizeColumnToContents(2);
    // One line per row, so that the whole summary fits on one screen.
    tblCheatSheet->setWordWrap(false);
    tblCheatSheet->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    tabs->addTab(tblCheatSheet, QStringLiteral("Aide-mémoire"));
    connect(tblCheatSheet, &QTableWidget::cellClicked, this, [this](int row, int column) {
        if (column != 2) return;
        // The field's textChanged signal then brings the other tabs up to date through
        // FollowPattern.
        form_.edtPattern->setText(tblCheatSheet->item(row, 2)->text());
    });
}

void DetailsWindow::BuildMatchesTab() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    lblMatches = new QLabel(page);
    btnCopyMatches = new QPushButton(QStringLiteral("Copier le tableau"), page);
    btnCopyMatches->setAutoDefault(false);
    top->addWidget(lblMatches, 1);
    top->addWidget(btnCopyMatches);
    tblMatches = new QTableView(page);
    tblMatches->setModel(matches_);
    tblMatches->setSortingEnabled(true);
    // Enabling sorting sorts at once by whatever the header indicates; this sets the indicator to
    // the match number, ascending, which is the order Show gives a run. No run is loaded yet, so
    // the model's sort returns without doing anything.
    tblMatches->sortByColumn(0, Qt::AscendingOrder);
    tblMatches->verticalHeader()->setVisible(false);
    tblMatches->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    tblMatches->setWordWrap(false);
    layout->addLayout(top);
    layout->addWidget(tblMatches);
    tabs->addTab(page, QStringLiteral("Correspondances"));
    connect(btnCopyMatches, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(matches_->ToTsv()); });
}

// Runs at each change of the pattern or of a switch. The old items go first, since their offsets
// refer to the previous pattern. A failed analysis only decides whether the error label shows: the
// nodes and pitfalls are listed from whatever the result holds.
void DetailsWindow::FollowPattern() {
    const std::u16string pattern = form_.edtPattern->text().toStdU16String();
    const analysis::Analysis a = analysis::Analyze(pattern, EngineFlags(form_));
    treExplanation->clear();
    if (!a.ok) {
        lblExplanationError->setText(Utf8(a.error_text));
        lblExplanationError->show();
    } else {
        lblExplanationError->hide();
    }
    // The chain of items from the root down to the last one added; its length is the depth of the
    // next child.
    std::vector<QTreeWidgetItem*> path;
    for (const analysis::ExplainedNode& node : a.nodes) {
        // Cuts the chain back to the node's ancestors, so that the last entry is its parent: for
        // the depths 0, 1, 2, 1 the fourth node shortens the chain from three items to one and
        // hangs under the root. Nodes must come parent first and at most one level deeper than the
        // one before, or resize would pad the chain with null parents.
        path.resize(std::size_t(node.depth));
        auto* item =
            path.empty() ? new QTreeWidgetItem(treExplanation) : new QTreeWidgetItem(path.back());
        item->setText(0, Utf8(node.text));
        // The column cuts long descriptions at the window's width; the tip shows them whole.
        item->setToolTip(0, item->text(0));
        item->setText(
            1, Utf16(std::u16string_view(pattern).substr(node.begin, node.end - node.begin)));
        item->setData(0, kBeginRole, int(node.begin));
        item->setData(0, kEndRole, int(node.end));
        path.push_back(item);
    }
    // Expanding makes the view lay out every item, so a tree of more than 2000 nodes stays
    // collapsed.
    if (a.nodes.size() <= 2000) treExplanation->expandAll();

    lstPitfalls->clear();
    for (const analysis::Pitfall& p : a.pitfalls) {
        auto* item = new QTreeWidgetItem(lstPitfalls);
        item->setText(0, Utf16(std::u16string_view(pattern).substr(p.begin, p.end - p.begin)));
        item->setText(1, Utf8(p.text));
        item->setToolTip(1, Utf8(p.text));
        item->setData(0, kBeginRole, int(p.begin));
        item->setData(0, kEndRole, int(p.end));
    }
    // The count shows only when there is something to read: three pitfalls give "Pièges (3)", none
    // gives the plain title.
    tabs->setTabText(1, a.pitfalls.empty() ? QStringLiteral("Pièges")
                                           : QStringLiteral("Pièges (%1)").arg(a.pitfalls.size()));
    UpdateCode();
}

// Called for a new pattern or switch through FollowPattern, and directly for a new language. The
// snippet is generated afresh from the fields each time, so nothing has to be kept in step.
void DetailsWindow::UpdateCode() {
    CodeSnippets::Switches switches;
    switches.ignoreCase = form_.pnlOptions->chkIgnoreCase->isChecked();
    switches.multiline = form_.pnlOptions->chkMultiline->isChecked();
    const auto language = static_cast<CodeSnippets::Language>(cboLanguage->currentIndex());
    const CodeSnippets::Snippet snippet =
        CodeSnippets::Generate(language, form_.edtPattern->text().toStdU16String(),
                               form_.SubjectText().toStdU16String(), switches);
    edtCode->setPlainText(Utf8(snippet.code));
    lblCodeNote->setText(Utf8(snippet.note));
    lblCodeNote->setVisible(!snippet.note.empty());
    // Without code the button is off, so that a click cannot replace the clipboard's content with
    // an empty text.
    btnCopyCode->setEnabled(!snippet.code.empty());
}

void DetailsWindow::FollowRun() {
    const SharedRunPlaces& places = form_.Matches().Places();
    // Show resets the table and drops its sort order, so it is called only when the places differ
    // from those already shown; a further signal for the same run leaves the table as the user
    // arranged it.
    if (places != matches_->Places()) matches_->Show(places);
    lblMatches->setText(
        places ? QStringLiteral("%1 correspondance(s) du dernier test").arg(places->Table().count)
               : QStringLiteral("Lancez « Tester » pour remplir ce tableau."));
}

// Walks down from the root, at each level into the first child whose range holds the cursor, and
// selects the last item reached. The root is taken without a test, so a cursor outside all of its
// children selects the root. An empty tree has no root and nothing is selected.
void DetailsWindow::SelectNodeAtCursor() {
    if (syncing_) return;
    const int cursor = form_.edtPattern->cursorPosition();
    QTreeWidgetItem* best = nullptr;
    for (QTreeWidgetItem* item = treExplanation->topLevelItem(0); item;) {
        best = item;
        QTreeWidgetItem* next = nullptr;
        for (int i = 0; i < item->childCount(); ++i) {
            QTreeWidgetItem* child = item->child(i);
            const int begin = child->data(0, kBeginRole).toInt();
            const int end = child->data(0, kEndRole).toInt();
            // The end is excluded, so a cursor between two neighbours belongs to the right one:
            // with the ranges 1 to 3 and 3 to 5, position 3 picks the second. A node with an empty
            // range is never picked.
            if (begin <= cursor && cursor < end) {
                next = child;
                break;
            }
        }
        item = next;
    }
    if (!best) return;
    // Without the flag, the change of current item would select the node's text in the pattern
    // field and move the cursor the user has just placed.
    syncing_ = true;
    treExplanation->setCurrentItem(best);
    treExplanation->scrollToItem(best);
    syncing_ = false;
}

void DetailsWindow::SavePlacement() {
    SecondWindowPlacement::Save(*this, SecondWindowPlacement::kDetails);
}

void DetailsWindow::closeEvent(QCloseEvent* event) {
    SavePlacement();
    QWidget::closeEvent(event);
}

// Covers a window hidden without being closed; a close hides it too, so the placement is then
// saved a second time.
void DetailsWindow::hideEvent(QHideEvent* event) {
    SavePlacement();
    QWidget::hideEvent(event);
}

DetailsWindow* OpenDetailsWindow(TForm1& form) {
    // Closing only hides the window, which stays a child of the form, so the search finds it again
    // with its tabs and contents as they were. A new one belongs to the form through its parent.
    auto* window = form.findChild<DetailsWindow*>();
    if (!window) window = new DetailsWindow(form);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}
