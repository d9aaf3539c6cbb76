// TForm1: construction, layout and the window's own handlers (creation, resize, "Quitter",
// destruction). The test run and the result inspection are in form1_handlers.cpp.
#include "app/form1.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QVBoxLayout>
#include <limits>
#include <stdexcept>

#include "app/application_title.h"
#include "app/details_window.h"
#include "app/error_box.h"
#include "app/long_line_wrapping.h"
#include "app/long_work.h"
#include "app/match_highlighter.h"
#include "app/pattern_history_keys.h"
#include "app/replace_dialog.h"
#include "app/result_line_delegate.h"
#include "app/result_list_model.h"
#include "app/result_menu_host.h"
#include "app/run_options_panel.h"
#include "app/subject_file_loading.h"
#include "app/tester_run.h"
#include "app/tester_shortcuts.h"
#include "app/window_texts.h"
#include "platform/vcl/band_splitter.h"
#include "platform/vcl/button.h"
#include "platform/vcl/list_box.h"
#include "support/pattern_history.h"
#include "support/regtools.h"
#include "support/result_lines.h"
#include "support/run_summary.h"
#include "support/tester_settings.h"

TForm1* Form1 = nullptr;

namespace {

// Sizes at 96 pixels per inch; Qt scales logical pixels on other displays.
constexpr int kLabelWidth = 70;
constexpr int kBandMargin = 2;
constexpr int kPatternBandHeight = 24;
constexpr int kSubjectBandHeight = 100;
constexpr int kResultBandMinHeight = 100;
constexpr int kResultBandDesignHeight = 193;
constexpr int kValueBandHeight = 50;
constexpr int kSplitterHeight = 3;
constexpr int kButtonColumnWidth = 86;
constexpr int kButtonHeight = 25;
constexpr int kListRightMargin = 4;
constexpr QSize kDesignClientSize(492, 373);
constexpr QSize kMinOuterSize(500, 400);

// A panel without bevel: an invisible frame with a horizontal layout.
QFrame* NewBand(QWidget* parent, const QMargins& margins) {
    auto* band = new QFrame(parent);
    band->setFrameShape(QFrame::NoFrame);
    auto* layout = new QHBoxLayout(band);
    layout->setContentsMargins(margins);
    layout->setSpacing(0);
    return band;
}

// A caption of fixed width, right-aligned; the captions end with a blank, which keeps a gap
// between them and their field.
QLabel* NewCaption(const QString& text, Qt::Alignment vertical, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFixedWidth(kLabelWidth);
    label->setAlignment(Qt::AlignRight | vertical);
    return label;
}

// A multi-line field: word wrap, a vertical scroll bar only, Tab moves the focus on. A line
// past LongLineWrapping::kLongLine characters turns the wrap off (and the horizontal bar on).
QPlainTextEdit* NewTextField(QWidget* parent) {
    auto* field = new QPlainTextEdit(parent);
    field->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    field->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    field->setTabChangesFocus(true);
    LongLineWrapping::Install(*field);
    return field;
}

// Neither button is the default: Enter in a field presses nothing, Enter on a focused button
// presses it.
QPushButton* NewButton(const QString& caption, QWidget* parent) {
    auto* button = new TButton(caption, parent);
    button->setFixedHeight(kButtonHeight);
    return button;
}

// The placement is that of the program's window, Form1, which is this one while it lives.
TForm1& MainForm() {
    if (Form1 == nullptr) throw std::logic_error("Form1 is not set");
    return *Form1;
}

// What the result menu reaches of the window.
class FormMenuHost : public ResultMenuHost {
  public:
    explicit FormMenuHost(TForm1& form) : form_(form) {}
    QListView& List() override { return *form_.lstMatches; }
    const ResultListModel& Lines() override { return form_.Matches(); }
    QString ValueText() override { return form_.edtValeur->toPlainText(); }
    void OpenReplace() override { OpenReplaceDialog(form_); }
    void OpenDetails() override { OpenDetailsWindow(form_); }
    std::unique_ptr<LongWork> StartLongWork() override {
        return std::make_unique<LongWork>(form_, *form_.pnlOptions->lblSummary,
                                          *form_.pnlOptions->btnStop);
    }

  private:
    TForm1& form_;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : TForm(parent) {
    Form1 = this;  // the handlers below already reach the window through Form1
    try {
        CreateControls();
    } catch (...) {
        Form1 = nullptr;
        throw;
    }
    ErrorBox::RunHandler([this] { FormCreate(this); });
}

TForm1::~TForm1() {
    ErrorBox::RunHandler([this] { FormDestroy(this); });
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::CreateControls() {
    setWindowTitle(kApplicationTitle);
    QFont font(QStringLiteral("Tahoma"));  // the platform's fallback where Tahoma is missing
    font.setPointSize(8);
    setFont(font);
    SetPosition(poDesktopCenter);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(CreatePatternBand());

    auto* bands = new TBandSplitter(this);
    bands->setHandleWidth(kSplitterHeight);
    bands->setChildrenCollapsible(false);
    bands->addWidget(CreateSubjectBand());
    bands->addWidget(CreateResultBand());
    bands->addWidget(CreateValueBand());
    // Only the result band follows the window's height, and each bar moves only its own band
    // and the result band.
    bands->SetFollowingBand(1);
    bands_ = bands;
    bands_->setSizes({kSubjectBandHeight, kResultBandDesignHeight, kValueBandHeight});
    Splitter2 = bands_->handle(1);
    Splitter1 = bands_->handle(2);
    for (QSplitterHandle* bar : {Splitter1, Splitter2}) bar->setCursor(Qt::SplitVCursor);
    layout->addWidget(bands_, 1);

    ConnectHandlers();
    SetTabOrder();
    resize(kDesignClientSize);
    // An outer minimum: TForm holds it once the frame is known and never enlarges the design
    // client size on a guess before that.
    SetMinOuterSize(kMinOuterSize.width(), kMinOuterSize.height());
    edtPattern->setFocus();  // the first tab stop has the focus when the window becomes active
}

QFrame* TForm1::CreatePatternBand() {
    Panel1 = NewBand(this, QMargins(kBandMargin, kBandMargin, kBandMargin, kBandMargin));
    Panel1->setFixedHeight(kPatternBandHeight);
    Label1 = NewCaption(QStringLiteral("Expression : "), Qt::AlignVCenter, Panel1);
    edtPattern = new QLineEdit(Panel1);
    // The run reads the whole pattern: no cut at Qt's default maximum of 32,767 characters.
    edtPattern->setMaxLength(std::numeric_limits<int>::max());
    edtPattern->setText(WindowTexts::kDefaultPattern);
    edtPattern->setFixedHeight(kPatternBandHeight - 2 * kBandMargin);
    Panel1->layout()->addWidget(Label1);
    Panel1->layout()->addWidget(edtPattern);
    return Panel1;
}

QFrame* TForm1::CreateSubjectBand() {
    Panel2 = NewBand(this, QMargins(kBandMargin, kBandMargin, kBandMargin, kBandMargin));
    Panel2->setMinimumHeight(kSubjectBandHeight);
    Label2 = NewCaption(QStringLiteral("Texte : "), Qt::AlignTop, Panel2);
    edtText = NewTextField(Panel2);
    Panel2->layout()->addWidget(Label2);
    Panel2->layout()->addWidget(edtText);
    return Panel2;
}

QFrame* TForm1::CreateResultBand() {
    Panel3 = NewBand(this, QMargins(kBandMargin, kBandMargin, kBandMargin, kBandMargin));
    Panel3->setMinimumHeight(kResultBandMinHeight);

    Panel5 = NewBand(Panel3, QMargins(0, 0, kListRightMargin, 0));
    Label3 = NewCaption(QStringLiteral("Résultats : "), Qt::AlignTop, Panel5);
    lstMatches = new TListBox(Panel5);
    matches_ = new ResultListModel(lstMatches);
    lstMatches->setModel(matches_);
    lstMatches->setItemDelegate(new ResultLineDelegate(lstMatches));  // rows of 13 px
    lstMatches->setUniformItemSizes(true);  // keeps a million lines fast to add and to scroll
    lstMatches->setSelectionMode(QAbstractItemView::SingleSelection);
    lstMatches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Panel5->layout()->addWidget(Label3);
    Panel5->layout()->addWidget(lstMatches);

    Panel4 = new QFrame(Panel3);
    Panel4->setFrameShape(QFrame::NoFrame);
    Panel4->setFixedWidth(kButtonColumnWidth);
    auto* buttons = new QVBoxLayout(Panel4);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    btnGO = NewButton(QStringLiteral("Tester"), Panel4);
    btnQuitter = NewButton(QStringLiteral("Quitter"), Panel4);
    pnlOptions = new RunOptionsPanel(Panel4);
    buttons->addWidget(btnGO);
    buttons->addWidget(pnlOptions);
    buttons->addStretch(1);
    buttons->addWidget(btnQuitter);

    Panel3->layout()->addWidget(Panel5);
    Panel3->layout()->addWidget(Panel4);
    return Panel3;
}

QFrame* TForm1::CreateValueBand() {
    Panel6 = NewBand(this, QMargins(kBandMargin, kBandMargin, kBandMargin, kBandMargin));
    Panel6->setMinimumHeight(kValueBandHeight);
    Label4 = NewCaption(QStringLiteral("Valeur : "), Qt::AlignTop, Panel6);
    edtValeur = NewTextField(Panel6);
    edtValeur->setReadOnly(true);
    // Read-only, yet still a tab stop whose text can be selected and copied.
    edtValeur->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edtValeur->setFocusPolicy(Qt::StrongFocus);
    Panel6->layout()->addWidget(Label4);
    Panel6->layout()->addWidget(edtValeur);
    return Panel6;
}

void TForm1::ConnectHandlers() {
    // The described run, with the tester's additions around it.
    connect(btnGO, &QPushButton::clicked, this, [this] { TesterRun::Run(*this); });
    TesterShortcuts::Install(*this);
    SubjectFileLoading::Install(*this);
    connect(btnQuitter, &QPushButton::clicked, this,
            [this] { ErrorBox::RunHandler([this] { btnQuitterClick(btnQuitter); }); });
    // The list's click: a line chosen with the mouse, the arrow keys or the type-ahead search.
    // A mouse click that changes the selection raises both selectionChanged (on the press) and
    // clicked (on the release): the line is handled on the first, and the second is left out
    // for that click. A click on the line already selected raises clicked only.
    const auto click = [this] { ErrorBox::RunHandler([this] { lstMatchesClick(lstMatches); }); };
    // Beside it: the clicked line's span selected in the subject, from the line's place as the
    // list keeps it; edits remove the highlights.
    Highlights = new MatchHighlighter(edtText);
    const auto showSpan = [this] {
        ErrorBox::RunHandler([this] {
            const ResultLines::LinePlace place = matches_->Place(SelectedIndex());
            Highlights->Select(place.match, place.subMatch);
        });
    };
    const auto handleLine = [click, showSpan] {
        click();
        showSpan();
    };
    connect(lstMatches->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this, handleLine] {
                handledByPress_ = pressing_;
                handleLine();
            });
    connect(lstMatches, &QListView::clicked, this, [this, handleLine] {
        if (!handledByPress_) handleLine();
        handledByPress_ = false;
    });
    lstMatches->viewport()->installEventFilter(this);
    // A change of what the run searched: the highlights go, the count line says the list is
    // out of date until the next run.
    const auto changed = [this] {
        Highlights->Clear();
        MarkOutOfDate();
    };
    connect(edtText, &QPlainTextEdit::textChanged, this, changed);
    connect(edtPattern, &QLineEdit::textChanged, this, changed);
    connect(pnlOptions->chkIgnoreCase, &QCheckBox::toggled, this, changed);
    connect(pnlOptions->chkMultiline, &QCheckBox::toggled, this, changed);
    Results = CreateResultMenu(std::make_unique<FormMenuHost>(*this));
    History = new PatternHistoryKeys(edtPattern);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstMatches->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            pressing_ = true;
            handledByPress_ = false;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            pressing_ = false;
        }
    }
    return TForm::eventFilter(watched, event);
}

void TForm1::ShowRunSummary(const QString& summary) {
    runSummary_ = summary;
    pnlOptions->lblSummary->setText(summary);
}

void TForm1::MarkOutOfDate() {
    if (runSummary_.isEmpty()) return;
    const QString marked =
        runSummary_ + QStringLiteral(" \u00B7 ") +
        QString::fromUtf16(RunSummary::kOutOfDate.data(), qsizetype(RunSummary::kOutOfDate.size()));
    if (pnlOptions->lblSummary->text() != marked) pnlOptions->lblSummary->setText(marked);
}

void TForm1::SetTabOrder() {
    QWidget::setTabOrder(edtPattern, edtText);
    QWidget::setTabOrder(edtText, btnGO);
    QWidget::setTabOrder(btnGO, pnlOptions->chkIgnoreCase);
    QWidget::setTabOrder(pnlOptions->chkIgnoreCase, pnlOptions->chkMultiline);
    QWidget::setTabOrder(pnlOptions->chkMultiline, btnQuitter);
    QWidget::setTabOrder(btnQuitter, lstMatches);
    QWidget::setTabOrder(lstMatches, edtValeur);
}

void TForm1::resizeEvent(QResizeEvent* event) {
    TForm::resizeEvent(event);
    ErrorBox::RunHandler([this] { FormResize(this); });
}

void TForm1::FormCreate(QObject* /*Sender*/) {
    edtText->setPlainText(WindowTexts::kSampleText);
    RegTools::LoadFormPlacement(MainForm(), WindowTexts::kPlacementKey);
    pnlOptions->SetState(
        TesterSettings::LoadOptions(HKEY_CURRENT_USER, WindowTexts::kPlacementKey));
    History->SetEntries(PatternHistory::Load(HKEY_CURRENT_USER, WindowTexts::kPlacementKey));
}

void TForm1::FormResize(QObject* /*Sender*/) {
    // The whole subject field is painted before the handler returns.
    edtText->repaint();
    edtText->viewport()->repaint();
}

void TForm1::btnQuitterClick(QObject* /*Sender*/) {
    // Closing the main window ends the event loop; the window is destroyed after it.
    close();
}

void TForm1::FormDestroy(QObject* /*Sender*/) {
    RegTools::SaveFormPlacement(MainForm(), WindowTexts::kPlacementKey);
    TesterSettings::SaveOptions(HKEY_CURRENT_USER, WindowTexts::kPlacementKey, pnlOptions->State());
    PatternHistory::Save(HKEY_CURRENT_USER, WindowTexts::kPlacementKey, History->Entries());
}
