// The tester's additions beside the described window, driven against the scripted fake engine:
// with every new control at its default a run makes exactly the described layer calls and
// lines; the option switches reach the engine and are kept with the placement.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/long_line_wrapping.h"
#include "app/match_highlighter.h"
#include "app/pattern_history_keys.h"
#include "app/replace_dialog.h"
#include "app/result_list_model.h"
#include "app/run_options_panel.h"
#include "engine/com/server.h"
#include "regex_layer/regex.h"
#include "support/result_lines.h"
#include "tests/regex_layer/fake_engine.h"

namespace {

using Calls = std::vector<std::string>;
using Span = MatchHighlighter::Span;

// Two matches of two groups each, so a run lists 2 x (1 + 2) = 6 lines. The empty variant in the
// first match gives a sub-match line with no text after its index.
const std::vector<fake::FakeMatchData> kTwoMatches = {
    {u"m0", {com::Variant(u"a"), com::Variant()}},
    {u"m1", {com::Variant(u"b"), com::Variant(u"c")}},
};

// A fake engine for one run of the window: the highlights hold the run's second search, which
// must go before the fake's script does.
class WindowEngine : public fake::FakeEngine {
  public:
    explicit WindowEngine(TForm1& form) : form_(form) {}
    // This body runs before the base class destructor, so the highlights let go of their matches
    // while the fake is still there. The form must outlive this object.
    ~WindowEngine() { form_.Highlights->Clear(); }

  private:
    TForm1& form_;
};

// Fixture for the window over a fake engine: the store is emptied, error texts are collected in
// shown_, and a new window is made for each test. DescribedRun gives the reference that a run of
// the window is compared with.
class TesterFeatures : public ::testing::Test {
  protected:
    void SetUp() override {
        // This has to come before the window is made: a window stores its switches when destroyed
        // and restores them when created, so one test's settings would otherwise reach the next.
        QSettings(QStringLiteral("Korvath"), QStringLiteral("Vantello")).clear();
        previous_ =
            ErrorBox::SetPresenter([this](const QString&, const QString& text) { shown_ << text; });
        form_ = std::make_unique<TForm1>();
    }
    void TearDown() override {
        // The window goes first, so a message raised while it is being destroyed would still land
        // in shown_.
        form_.reset();
        ErrorBox::SetPresenter(previous_);
    }
    void Run() {
        // Calls the handler directly, so nothing else connected to the button's clicked signal
        // runs. Tests about the whole press use btnGO->click() instead.
        ErrorBox::RunHandler([&] { form_->btnGOClick(form_->btnGO); });
    }
    QStringList Lines() const {
        QStringList lines;
        for (int row = 0; row < form_->Matches().Count(); ++row)
            lines << form_->Matches().Line(row);
        return lines;
    }
    // The calls and lines of the described run: the empty option set, then the result lines,
    // made through the layer alone.
    static std::pair<Calls, QStringList> DescribedRun(const std::u16string& pattern,
                                                      const std::u16string& subject) {
        fake::FakeEngine engine;
        engine->matches = kTwoMatches;
        QStringList lines;
        // Declared after the engine and so destroyed before it; the calls are copied into the
        // result while both still exist.
        const auto regex = VBScriptRegex::Regex::Create(pattern, {});
        ResultLines::EmitResultLines(*regex.get(), subject, true, [&](const std::u16string& line) {
            lines << QString::fromStdU16String(line);
        });
        return {engine->calls, lines};
    }

    QStringList shown_;
    ErrorBox::Presenter previous_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(TesterFeatures, DefaultRunMakesTheDescribedCallsAndLines) {
    // The pattern and subject are read from the window's own fields, so the reference and the
    // click below work on the same input. The reference's fake engine is gone before the window's
    // is made.
    const auto [describedCalls, describedLines] = DescribedRun(
        form_->edtPattern->text().toStdU16String(), form_->edtText->toPlainText().toStdU16String());
    // The described order, written out: it must not drift with the reference above.
    const Calls expected = {
        "create",          "put_Pattern",      "put_IgnoreCase=0", "put_Multiline=0",
        "put_Global",      "Execute",          "Matches.Count",    "Matches.Item",
        "Match.Value",     "Matches.Item",     "Match.SubMatches", "SubMatches.Count",
        "SubMatches.Item", "SubMatches.Item",  "Matches.Item",     "Match.Value",
        "Matches.Item",    "Match.SubMatches", "SubMatches.Count", "SubMatches.Item",
        "SubMatches.Item", "Matches.Count"};
    ASSERT_EQ(describedCalls, expected);

    WindowEngine engine(*form_);
    engine->matches = kTwoMatches;
    form_->btnGO->click();  // the window's whole "Tester", additions included
    EXPECT_TRUE(shown_.isEmpty()) << shown_.join("|").toStdString();
    // Guards the iterator arithmetic below. The expected run has 22 calls: 7 up to the first
    // count, 7 for each of the two matches, and the final count.
    ASSERT_GE(engine->calls.size(), expected.size());
    // Only the beginning is compared, since the highlights' search adds calls of its own after the
    // run.
    EXPECT_EQ(Calls(engine->calls.begin(), engine->calls.begin() + expected.size()), expected);
    EXPECT_EQ(Lines(), describedLines);
    EXPECT_EQ(Lines(), (QStringList{"[0] m0", "          [0] a", "          [1] ", "[1] m1",
                                    "          [0] b", "          [1] c"}));
    // The first value written belongs to the run itself, which must ask for every match and not
    // just the first.
    EXPECT_EQ(engine->globalsWritten.front(), com::VARIANT_TRUE);
    // The highlights' own search comes after the run, on a pattern object of its own.
    EXPECT_EQ(engine->calls.at(expected.size()), "create");
}

TEST_F(TesterFeatures, OptionSwitchesReachTheEngine) {
    struct Row {
        bool ignoreCase, multiline;
        const char* ignoreCaseCall;
        const char* multilineCall;
    };
    // The fake records the value passed to each put call. COM's true is -1, all bits set, so a
    // ticked switch must arrive as -1 and not as 1.
    const Row rows[] = {
        {false, false, "put_IgnoreCase=0", "put_Multiline=0"},
        {true, false, "put_IgnoreCase=-1", "put_Multiline=0"},
        {false, true, "put_IgnoreCase=0", "put_Multiline=-1"},
        {true, true, "put_IgnoreCase=-1", "put_Multiline=-1"},
    };
    for (const Row& row : rows) {
        form_->pnlOptions->chkIgnoreCase->setChecked(row.ignoreCase);
        form_->pnlOptions->chkMultiline->setChecked(row.multiline);
        // A new engine for each row, so the recorded calls start empty and the first four are the
        // setup of this run.
        WindowEngine engine(*form_);
        engine->matches = kTwoMatches;
        Run();
        ASSERT_GE(engine->calls.size(), 4u);
        EXPECT_EQ(Calls(engine->calls.begin(), engine->calls.begin() + 4),
                  (Calls{"create", "put_Pattern", row.ignoreCaseCall, row.multilineCall}));
    }
}

TEST_F(TesterFeatures, OptionSwitchesAreKeptWithThePlacement) {
    EXPECT_FALSE(form_->pnlOptions->chkIgnoreCase->isChecked());
    EXPECT_FALSE(form_->pnlOptions->chkMultiline->isChecked());
    // One switch on and the other off: if the two stored values were swapped, the checks below
    // would fail.
    form_->pnlOptions->chkMultiline->setChecked(true);
    form_.reset();  // FormDestroy stores
    // The organisation and application names must be the ones SetUp clears, or this would read
    // another store.
    QSettings store(QStringLiteral("Korvath"), QStringLiteral("Vantello"));
    EXPECT_EQ(store.value("Multiline").toString(), "1");
    EXPECT_EQ(store.value("IgnoreCase").toString(), "0");
    EXPECT_EQ(store.value("WindowState").toString(), "Normal");
    form_ = std::make_unique<TForm1>();  // FormCreate restores
    EXPECT_FALSE(form_->pnlOptions->chkIgnoreCase->isChecked());
    EXPECT_TRUE(form_->pnlOptions->chkMultiline->isChecked());
}

// With the result band at its smallest height, each switch keeps its whole caption: the box and
// its wrapped text get their full height, each word fits the caption's width, and nothing lies
// under "Tester" or "Quitter".
TEST_F(TesterFeatures, SwitchCaptionsAreWholeAtTheSmallestResultBandHeight) {
    form_->show();
    auto* bands = qobject_cast<QSplitter*>(form_->Panel3->parentWidget());
    ASSERT_NE(bands, nullptr);
    bands->setSizes({1000, 0, 0});  // each band clamped to its minimum but the subject's
    // Lets pending layout work finish, so that the sizes measured below are the final ones.
    QApplication::processEvents();
    ASSERT_EQ(form_->Panel3->height(), 100);
    QWidget* column = form_->Panel4;
    // The space between the two buttons. QRect::bottom() is the last row inside the rectangle: a
    // button at y 0 with height 25 has bottom 24, so the free rows start at 25. The same reasoning
    // gives the -1 at the other end.
    const QRect free(QPoint(0, form_->btnGO->geometry().bottom() + 1),
                     QPoint(column->width() - 1, form_->btnQuitter->geometry().top() - 1));
    for (QCheckBox* box : {form_->pnlOptions->chkIgnoreCase, form_->pnlOptions->chkMultiline}) {
        SCOPED_TRACE(box->accessibleName().toStdString());
        QLabel* caption = nullptr;
        // The caption is a separate label tied to its box by the buddy relation, so it is found
        // through that and not through its text.
        for (QLabel* label : form_->pnlOptions->findChildren<QLabel*>())
            if (label->buddy() == box) caption = label;
        ASSERT_NE(caption, nullptr);
        EXPECT_GE(box->height(), box->sizeHint().height());
        // heightForWidth gives the height the wrapped text needs at the present width; a smaller
        // label would cut off its last line.
        EXPECT_GE(caption->height(), caption->heightForWidth(caption->width()));
        // Wrapping happens between words, so a single word wider than the contents would be cut
        // even when the height is right.
        for (const QString& word : caption->text().split(u' '))
            EXPECT_LE(caption->fontMetrics().horizontalAdvance(word),
                      caption->contentsRect().width());
        for (QWidget* part : {static_cast<QWidget*>(box), static_cast<QWidget*>(caption)}) {
            // The parts lie inside the options panel, so their positions are mapped to the column
            // before being compared with the free space.
            const QRect inColumn(part->mapTo(column, QPoint(0, 0)), part->size());
            EXPECT_TRUE(free.contains(inColumn)) << inColumn.y() << "+" << inColumn.height()
                                                 << " outside " << free.y() << "+" << free.height();
        }
    }
}

// A pasted line past LongLineWrapping::kLongLine characters (one without a break opportunity,
// which Qt would wrap character by character) turns the subject's wrap off and its horizontal
// bar on; the text is whole, and undoing the paste brings the wrap back.
TEST_F(TesterFeatures, ALongPastedLineStopsTheSubjectWrappingUntilItGoes) {
    form_->show();
    QPlainTextEdit* field = form_->edtText;
    const QString sample = field->toPlainText();
    // Returns whether the field wraps, after pending events have run, and checks on each call that
    // the scroll bar policy agrees with the wrap mode.
    const auto wraps = [field] {
        QApplication::processEvents();
        const bool on = field->lineWrapMode() == QPlainTextEdit::WidgetWidth;
        EXPECT_EQ(field->horizontalScrollBarPolicy(),
                  on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        return on;
    };
    EXPECT_TRUE(wraps());
    // The limit itself must still wrap and one character more must not; the last length is far
    // beyond both.
    for (const int length :
         {LongLineWrapping::kLongLine, LongLineWrapping::kLongLine + 1, 400'000}) {
        SCOPED_TRACE(length);
        // Without the leading break the paste would extend the sample's last line, and the line's
        // length would no longer be exactly the tested one.
        const QString line = u'\n' + QString(length, u'x');  // a line of its own
        QGuiApplication::clipboard()->setText(line);
        field->moveCursor(QTextCursor::End);
        field->paste();
        EXPECT_EQ(field->toPlainText(), sample + line);
        EXPECT_EQ(wraps(), length <= LongLineWrapping::kLongLine);
        // A single undo must take the whole paste back and also restore the wrapping.
        field->undo();
        EXPECT_EQ(field->toPlainText(), sample);
        EXPECT_TRUE(wraps());
    }
}

TEST_F(TesterFeatures, SummaryLineAfterEachRunAndEmptyAfterAFailure) {
    const QString sep = QString::fromUtf8(" \u00B7 ");
    QLabel* summary = form_->pnlOptions->lblSummary;
    EXPECT_TRUE(summary->text().isEmpty());
    {
        // Each block has its own engine, gone before the next block makes another.
        WindowEngine engine(*form_);
        engine->matches = kTwoMatches;
        form_->btnGO->click();
        EXPECT_TRUE(summary->text().startsWith("2 correspondances" + sep))
            << summary->text().toStdString();
        // The duration differs from run to run, so only its unit is checked.
        EXPECT_TRUE(summary->text().endsWith(" ms") || summary->text().endsWith(" s"));
    }
    {
        WindowEngine engine(*form_);
        // The error code decides the text shown: the message expected below is the one for 5017,
        // not the "bad" scripted with it. The summary still holds the previous run's count at this
        // point and must be emptied.
        engine->failures["Execute"] = {com::MakeControlError(5017), u"bad"};
        form_->btnGO->click();
        EXPECT_EQ(shown_, QStringList{"Syntax error in regular expression."});
        EXPECT_TRUE(summary->text().isEmpty());
    }
    {
        // A run without matches is not a failure: it lists one line saying so and still fills the
        // summary.
        WindowEngine engine(*form_);  // no matches
        form_->btnGO->click();
        EXPECT_EQ(Lines(), QStringList{"-- rien --"});
        EXPECT_TRUE(summary->text().startsWith("aucune correspondance" + sep));
    }
}

TEST_F(TesterFeatures, ARejectedPatternHasItsFaultSelectedOnceTheBoxIsClosed) {
    struct Row {
        QString pattern;
        const char* shown;
        int selectionStart;  // -1: nothing selected, the cursor at `cursor`
        QString selected;
        int cursor;
    };
    // Positions count UTF-16 units. In "a**" the second star is unit 2, so the selection is 2 to 3
    // and the cursor ends at 3. The emoji takes units 0 and 1, which puts "*" at 2 and "+" at 3.
    // For "(" the fault lies at the end of the pattern, where there is no character to select, so
    // only the cursor moves, to 1.
    const Row rows[] = {
        {"(", "Expected ')' in regular expression.", -1, "", 1},
        {"a**", "Unexpected quantifier.", 2, "*", 3},
        {"[b-a]", "Invalid range in character set.", 1, "b", 2},
        {QString::fromUtf8("\U0001F600*+"), "Unexpected quantifier.", 3, "+", 4},
    };
    ASSERT_TRUE(com::SUCCEEDED(com::CoInitialize(nullptr)));
    // These faults come from the real engine, which this fixture does not register by itself.
    const auto engineClass = vantello::engine::com_server::RegisterRegExpClass();
    form_->show();
    for (const Row& row : rows) {
        // Focus and cursor start away from the expected place, so only the failed run can have put
        // them there.
        form_->btnGO->setFocus();
        form_->edtPattern->setText(row.pattern);
        form_->edtPattern->setCursorPosition(0);
        shown_.clear();
        form_->btnGO->click();
        EXPECT_EQ(shown_, QStringList{row.shown});
        EXPECT_EQ(form_->focusWidget(), form_->edtPattern) << row.shown;
        EXPECT_EQ(form_->edtPattern->selectionStart(), row.selectionStart) << row.shown;
        EXPECT_EQ(form_->edtPattern->selectedText(), row.selected) << row.shown;
        EXPECT_EQ(form_->edtPattern->cursorPosition(), row.cursor) << row.shown;
        EXPECT_EQ(form_->edtPattern->text(), row.pattern) << "the pattern is never changed";
    }
    // A run that fails elsewhere than in the pattern moves nothing.
    form_->edtPattern->setText("a");
    form_->btnGO->setFocus();
    // With no room in the list, the run fails while listing, after the pattern "a" has been
    // accepted.
    form_->Matches().SetCapacity(0);
    shown_.clear();
    form_->btnGO->click();
    EXPECT_EQ(shown_.size(), 1);
    EXPECT_EQ(form_->focusWidget(), form_->btnGO);
    com::CoUninitialize();
}

TEST_F(TesterFeatures, F5AndCtrlEnterRunFromAnywhereEnterAloneDoesNot) {
    form_->show();
    form_->activateWindow();
    // Window shortcuts fire only in the active window, so the keys below would do nothing before
    // this.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    struct Row {
        QWidget* widget;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool runs;
    };
    const Row rows[] = {
        {form_->edtPattern, Qt::Key_F5, Qt::NoModifier, true},
        {form_->edtText, Qt::Key_F5, Qt::NoModifier, true},
        {form_->lstMatches, Qt::Key_F5, Qt::NoModifier, true},
        {form_->edtText, Qt::Key_Return, Qt::ControlModifier, true},
        {form_->edtPattern, Qt::Key_Return, Qt::ControlModifier, true},
        {form_->edtValeur, Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, true},
        {form_->edtPattern, Qt::Key_Return, Qt::NoModifier, false},
        {form_->edtText, Qt::Key_Return, Qt::NoModifier, false},
    };
    const QString subject = form_->edtText->toPlainText();
    for (const Row& row : rows) {
        WindowEngine engine(*form_);
        engine->matches = kTwoMatches;
        // The row with Return alone adds a line break to the subject, so the text is put back for
        // each row.
        form_->edtText->setPlainText(subject);
        row.widget->setFocus();
        // Starting from an empty list, the line count tells whether the key ran the pattern: 6
        // lines for the two matches, 0 for no run.
        form_->Matches().Clear();
        QTest::keyClick(row.widget, row.key, row.modifiers);
        EXPECT_EQ(Lines().size(), row.runs ? 6 : 0) << row.widget->metaObject()->className();
        if (row.runs) {  // the shortcut types nothing (Enter alone breaks the subject's line)
            EXPECT_EQ(form_->edtText->toPlainText(), subject);
        }
    }
}

// Over the real engine: the positions the highlights show, read through the layer.
class RealEngineWindow : public TesterFeatures {
  protected:
    void SetUp() override {
        // The order matters: COM first, then the engine class, then the window whose runs create
        // objects of that class.
        ASSERT_TRUE(com::SUCCEEDED(com::CoInitialize(nullptr)));
        engineClass_ = vantello::engine::com_server::RegisterRegExpClass();
        TesterFeatures::SetUp();
        form_->show();
    }
    void TearDown() override {
        // Undoes SetUp in reverse. The window and the matches its highlights hold go before the
        // class registration, and COM is closed last.
        TesterFeatures::TearDown();
        engineClass_.reset();
        com::CoUninitialize();
    }
    void RunOn(const QString& pattern, const QString& subject) {
        form_->edtPattern->setText(pattern);
        form_->edtText->setPlainText(subject);
        form_->btnGO->click();
        // A failure here leaves only this helper, and the calling test goes on. Since shown_ is
        // not cleared, a message from an earlier step also fails the check.
        ASSERT_TRUE(shown_.isEmpty());
    }
    // Rows count result lines, not matches: sub-match lines have rows of their own.
    void SelectRow(int row) { form_->lstMatches->setCurrentIndex(form_->Matches().index(row)); }
    // The spans drawn in the field right now.
    std::vector<Span> Marks() const {
        // Turns each mark's cursor into a start and a length; the selection's end is the position
        // just after its last character.
        std::vector<Span> marks;
        for (const QTextEdit::ExtraSelection& mark : form_->edtText->extraSelections())
            marks.push_back({mark.cursor.selectionStart(),
                             mark.cursor.selectionEnd() - mark.cursor.selectionStart()});
        return marks;
    }
    std::unique_ptr<com::ClassRegistration> engineClass_;
};

TEST_F(RealEngineWindow, SpansAreTheMatchPositionsAcrossSurrogatesAndLineBreaks) {
    const QString subject = QString::fromUtf8("x\U0001F600y\nzz \U0001F600");
    RunOn("\\S+", subject);
    // Counted in UTF-16 units: x is 0, the emoji 1 and 2, y 3, the line break 4, zz 5 and 6, the
    // space 7, the second emoji 8 and 9.
    const std::vector<Span> expected = {{0, 4}, {5, 2}, {8, 2}};
    // The same positions as the layer gives them.
    const auto matches =
        VBScriptRegex::Regex::Create(u"\\S+", {})->ExecuteAll(subject.toStdU16String());
    // Must hold before the loop, which indexes the three expected spans.
    ASSERT_EQ(matches->GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(matches->GetItem(i)->GetFirstIndex(), expected[i].start);
        EXPECT_EQ(matches->GetItem(i)->GetLength(), expected[i].length);
    }
    EXPECT_EQ(form_->Highlights->Highlighted(), expected);
    EXPECT_EQ(Marks(), expected);

    // The pattern has no groups, so each match has a single line and row 1 is match 1.
    SelectRow(1);  // match 1, "zz", after the line break
    EXPECT_EQ(form_->edtValeur->toPlainText(), "zz") << "the value field is filled as before";
    ASSERT_TRUE(form_->Highlights->Selected());
    EXPECT_EQ(*form_->Highlights->Selected(), (Span{5, 2}));
    EXPECT_EQ(form_->edtText->textCursor().selectionStart(), 5);
    EXPECT_EQ(form_->edtText->textCursor().selectionEnd(), 7);
    // The selected span is added after the matches' own marks; without it the last mark would be
    // {8, 2}.
    EXPECT_EQ(Marks().back(), (Span{5, 2}));
}

TEST_F(RealEngineWindow, ASubMatchLineSelectsItsSpanInsideItsMatch) {
    RunOn("a(b)(x)?", "ab ab");
    ASSERT_EQ(Lines(), (QStringList{"[0] ab", "          [0] b", "          [1] ", "[1] ab",
                                    "          [0] b", "          [1] "}));
    // Each match takes three rows, so row 4 is the first group of the second match. That match
    // starts at 3 and its "b" is at 4.
    SelectRow(4);
    ASSERT_TRUE(form_->Highlights->Selected());
    EXPECT_EQ(*form_->Highlights->Selected(), (Span{4, 1}));
    SelectRow(5);  // a group that took no part has no span
    EXPECT_FALSE(form_->Highlights->Selected());
}

// Groups holding the same text as an earlier one: the span is where the engine says the group
// is, not where its text first occurs in the match.
TEST_F(RealEngineWindow, ASubMatchLineSelectsItsOwnGroupAmongEqualTexts) {
    struct Case {
        QString pattern, subject;
        int row;
        Span expected;
    };
    // In each case a search for the group's text would stop too early. In "aa" the second group is
    // at 1, but "a" first occurs at 0. In "xabax" the greedy middle part leaves the last "x", at
    // 4, to the second group. In "xaba" row 3 is the third group, at 3, while "a" first occurs at
    // 1.
    const Case cases[] = {
        {"(a)(a)", "aa", 2, {1, 1}},
        {"(\\w)\\w*(\\w)", "xabax", 2, {4, 1}},
        {"x((a)b)(a)", "xaba", 3, {3, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        RunOn(c.pattern, c.subject);
        SelectRow(c.row);
        ASSERT_TRUE(form_->Highlights->Selected());
        EXPECT_EQ(*form_->Highlights->Selected(), c.expected);
        EXPECT_EQ(form_->edtText->textCursor().selectionStart(), c.expected.start);
    }
}

TEST_F(RealEngineWindow, EditingTheSubjectOrThePatternRemovesThem) {
    for (const bool editPattern : {false, true}) {
        // Sets both fields again, so the second round does not depend on the edit made in the
        // first.
        RunOn("b", "abcb");
        SelectRow(0);
        // Two matches of "b", plus the mark of the selected one.
        EXPECT_EQ(Marks().size(), 3u);
        if (editPattern)
            QTest::keyClick(form_->edtPattern, Qt::Key_X);
        else
            form_->edtText->insertPlainText("x");
        EXPECT_TRUE(Marks().empty());
        EXPECT_TRUE(form_->Highlights->Highlighted().empty());
        EXPECT_FALSE(form_->Highlights->Selected());
    }
}

TEST_F(RealEngineWindow, ManyMatchesMarkOnlyTheVisiblePart) {
    RunOn("[^\\n]", QString(QString(99, u'a') + u'\n').repeated(3000));  // 297,000 matches
    ASSERT_EQ(form_->Matches().Count(), 297000);
    const std::vector<Span> shown = form_->Highlights->Highlighted();
    ASSERT_FALSE(shown.empty());
    // The exact number depends on the field's size, so the bound only shows that far fewer marks
    // than matches are made.
    EXPECT_LT(shown.size(), 20000u);
    EXPECT_EQ(shown.front(), (Span{0, 1}));
    // The last line selected: scrolled into view, and the marks follow.
    SelectRow(296999);  // the last unit before the last line break
    // The subject has 3000 x 100 = 300,000 units. The last one, 299999, is a line break, so the
    // last match is at 299998.
    EXPECT_EQ(*form_->Highlights->Selected(), (Span{299998, 1}));
    EXPECT_EQ(form_->Highlights->Highlighted().back(), (Span{299998, 1}));
    // The marks at the top must have been dropped, not merely joined by those at the bottom.
    EXPECT_GT(form_->Highlights->Highlighted().front().start, 200000);
}

TEST_F(RealEngineWindow, ReplaceShowsEachDollarFormAsTheFlavourGivesIt) {
    struct Row {
        QString replacement;
        bool all;
        QString result;
    };
    // The pattern is (b) and the subject "abcb", with matches at 1 and 3. For the first match, $`
    // is "a" and $' is "cb". $$ gives one dollar sign, and $2 stays as written because the pattern
    // has one group. Rows with all set to false replace the first match only.
    const Row rows[] = {
        {"[$&]", true, "a[b]c[b]"}, {"<$1>", true, "a<b>c<b>"}, {"[$`]", false, "a[a]cb"},
        {"[$']", false, "a[cb]cb"}, {"$$", true, "a$c$"},       {"$2", true, "a$2c$2"},
        {"", true, "ac"},
    };
    form_->edtPattern->setText("(b)");
    form_->edtText->setPlainText("abcb");
    ReplaceDialog* dialog = OpenReplaceDialog(*form_);
    for (const Row& row : rows) {
        dialog->chkAll->setChecked(row.all);
        dialog->edtReplacement->setText("-");  // a change, so that "" below is typed too
        dialog->edtReplacement->setText(row.replacement);
        EXPECT_EQ(dialog->edtResult->toPlainText(), row.result) << row.replacement.toStdString();
        EXPECT_TRUE(dialog->lblError->text().isEmpty());
    }
    dialog->btnCopy->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "ac");
    // The window's fields are followed while the dialog is open.
    form_->edtText->setPlainText("bb");
    // The replacement is still empty and chkAll still ticked from the last row, so both letters
    // are removed. With $1$1 each "b" then becomes "bb".
    EXPECT_EQ(dialog->edtResult->toPlainText(), "");
    dialog->edtReplacement->setText("$1$1");
    EXPECT_EQ(dialog->edtResult->toPlainText(), "bbbb");
}

TEST_F(RealEngineWindow, ReplaceErrorsShowInTheDialogNotInABox) {
    form_->edtPattern->setText("a**");
    ReplaceDialog* dialog = OpenReplaceDialog(*form_);
    dialog->edtReplacement->setText("x");
    EXPECT_EQ(dialog->lblError->text(), "Unexpected quantifier.");
    EXPECT_TRUE(dialog->edtResult->toPlainText().isEmpty());
    EXPECT_TRUE(shown_.isEmpty());
    // Correcting the pattern in the window must clear the error without touching the dialog. Since
    // a* also matches the empty string, there is always a replacement and the result cannot be
    // empty.
    form_->edtPattern->setText("a*");
    EXPECT_TRUE(dialog->lblError->text().isEmpty());
    EXPECT_FALSE(dialog->edtResult->toPlainText().isEmpty());
}

TEST_F(RealEngineWindow, ALongSubjectIsReplacedOnTheButtonOnly) {
    form_->edtPattern->setText("a");
    // Lines of 99 units and a line break: just over the limit.
    const QString subject = QString(QString(99, u'a') + u'\n').repeated(10'001);
    ASSERT_GT(static_cast<std::size_t>(subject.size()), ReplaceDialog::kLiveLimit);
    form_->edtText->setPlainText(subject);
    ReplaceDialog* dialog = OpenReplaceDialog(*form_);
    dialog->edtReplacement->setText("b");
    // Above the limit, typing a replacement computes nothing; the result appears only after the
    // button is pressed.
    EXPECT_TRUE(dialog->edtResult->toPlainText().isEmpty());
    ASSERT_TRUE(dialog->btnCompute->isEnabled());
    dialog->btnCompute->click();
    // Every "a" is expected to be replaced although the test does not touch chkAll, so it relies
    // on that box being ticked from the start.
    EXPECT_EQ(dialog->edtResult->toPlainText(), QString(subject).replace(u'a', u'b'));
}

TEST_F(RealEngineWindow, CtrlROpensReplaceAndEscapeClosesIt) {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClick(form_->edtText, Qt::Key_R, Qt::ControlModifier);
    // The dialog is a child of the window. Escape only hides it, so this pointer stays valid for
    // the second opening.
    auto* dialog = form_->findChild<ReplaceDialog*>();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialog->edtReplacement, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    QTest::keyClick(form_->edtPattern, Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(dialog->isVisible()) << "opened again, the same dialog";
    EXPECT_EQ(form_->findChildren<ReplaceDialog*>().size(), 1);
}

TEST_F(RealEngineWindow, UpAndDownWalkThePatternsOfTheLastRunsKeptForTheNextStart) {
    form_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    // "a" is run twice but kept once, at the place of its latest run, which gives c, a, b+ from
    // newest to oldest.
    for (const char* pattern : {"a", "b+", "a", "c"}) RunOn(pattern, "abc");
    form_->edtPattern->setFocus();
    // The typed "cd" is not run. It has to survive the walk through the history, yet not become an
    // entry.
    QTest::keyClicks(form_->edtPattern, "d");
    EXPECT_EQ(form_->edtPattern->text(), "cd");
    QStringList seen;
    // Four presses for three entries: the last one stays on the oldest instead of wrapping round.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(form_->edtPattern, Qt::Key_Up);
        seen << form_->edtPattern->text();
    }
    EXPECT_EQ(seen, (QStringList{"c", "a", "b+", "b+"})) << "newest first, each once";
    QTest::keyClick(form_->edtPattern, Qt::Key_Down);
    QTest::keyClick(form_->edtPattern, Qt::Key_Down);
    QTest::keyClick(form_->edtPattern, Qt::Key_Down);
    EXPECT_EQ(form_->edtPattern->text(), "cd") << "back to what was typed";
    // Destroying the window stores the history and the new window reads it back.
    form_.reset();
    form_ = std::make_unique<TForm1>();
    EXPECT_EQ(form_->History->Entries(), (QStringList{"c", "a", "b+"}));
}

}  // namespace

int main(int argc, char* argv[]) {
    // Without a display the tests run on Qt's offscreen platform; the variable is read when
    // QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The placement store lives in a temporary folder: the user's settings are never touched.
    QTemporaryDir settings;
    // Has to precede the first QSettings object. Both formats are redirected, because each keeps
    // its own path.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    // Declared after the temporary folder, so the application is gone before the folder is
    // removed.
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
