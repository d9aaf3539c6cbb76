// The window on results too big to handle match by match: one search per run (the list, the
// highlights, the clicked line's span and the export all read the run's places), lines kept as
// places, a long run that can be stopped with the lines so far kept and input held back, and
// the count line marked out of date after an edit. Over the real engine, whose RegExp objects
// are counted: every search of the window makes one.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/long_work.h"
#include "app/match_highlighter.h"
#include "app/qt_french.h"
#include "app/replace_dialog.h"
#include "app/result_list_model.h"
#include "app/result_menu.h"
#include "app/run_options_panel.h"
#include "engine/com/server.h"
#include "regex_layer/regex.h"
#include "support/result_export.h"
#include "support/result_lines.h"
#include "support/run_summary.h"

namespace {

using Span = MatchHighlighter::Span;

class BigResults : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(com::SUCCEEDED(com::CoInitialize(nullptr)));
        // The real engine, each RegExp object counted: one per search.
        counting_ = std::make_unique<com::ClassRegistration>(
            vantello::engine::com_server::kRegExpClassId,
            [this](com::IUnknown* outer, const com::IID& riid, void** object) {
                ++searches_;
                return vantello::engine::com_server::CreateRegExp(outer, riid, object);
            });
        QSettings(QStringLiteral("Korvath"), QStringLiteral("Vantello")).clear();
        previous_ =
            ErrorBox::SetPresenter([this](const QString&, const QString& text) { shown_ << text; });
        form_ = std::make_unique<TForm1>();
        form_->show();
    }
    void TearDown() override {
        LongWork::SetQuietPeriod(LongWork::kQuietMs);
        form_.reset();
        ErrorBox::SetPresenter(previous_);
        counting_.reset();
        com::CoUninitialize();
    }
    void RunOn(const QString& pattern, const QString& subject) {
        form_->edtPattern->setText(pattern);
        form_->edtText->setPlainText(subject);
        searches_ = 0;
        form_->btnGO->click();
    }
    QStringList Lines() const {
        QStringList lines;
        for (int row = 0; row < form_->Matches().Count(); ++row)
            lines << form_->Matches().Line(row);
        return lines;
    }
    // The lines the layer gives for the same search, formed as the run forms them.
    static QStringList LayerLines(const QString& pattern, const QString& subject) {
        QStringList lines;
        const auto regex = VBScriptRegex::Regex::Create(pattern.toStdU16String(), {});
        ResultLines::EmitResultLines(
            *regex.get(), subject.toStdU16String(), true,
            [&](const std::u16string& line) { lines << QString::fromStdU16String(line); });
        return lines;
    }

    int searches_ = 0;
    std::unique_ptr<com::ClassRegistration> counting_;
    QStringList shown_;
    ErrorBox::Presenter previous_;
    std::unique_ptr<TForm1> form_;
};

// The run's lines are kept as the places they come from: no text stored, the same lines read
// back, each row's match and sub-match known without reading its text.
TEST_F(BigResults, RunLinesAreKeptAsPlacesAndReadBackTheSame) {
    const struct {
        QString pattern, subject;
    } cases[] = {
        {"a(b)(x)?", "ab ab"},
        {"(\\w+)\\s(\\w+)", QString::fromUtf8("caf\u00e9 ol\u00e9\n\U0001F600x y")},
        {"a\\s+b", "a\r\nb a\nb"},
        {"x*", "axxb"},  // empty matches too
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        RunOn(c.pattern, c.subject);
        ASSERT_TRUE(shown_.isEmpty());
        EXPECT_EQ(Lines(), LayerLines(c.pattern, form_->SubjectText()));
        EXPECT_EQ(form_->Matches().StoredTextUnits(), 0u);
        ASSERT_TRUE(form_->Matches().Places());
        const int groups = form_->Matches().Places()->Table().groupCount;
        for (int row = 0; row < form_->Matches().Count(); ++row) {
            const ResultLines::LinePlace place = form_->Matches().Place(row);
            EXPECT_EQ(place.match, row / (groups + 1));
            EXPECT_EQ(place.subMatch, row % (groups + 1) - 1);
        }
    }
    RunOn("xyz", "abc");  // "-- rien --" is text, with no place
    EXPECT_EQ(Lines(), QStringList{"-- rien --"});
    EXPECT_EQ(form_->Matches().Place(0), ResultLines::LinePlace{});
}

TEST_F(BigResults, ALineThatDiffersFromItsPlaceIsKeptAsText) {
    RunOn("(a)", "aa");
    ResultListModel& model = form_->Matches();
    const SharedRunPlaces places = model.Places();
    model.Clear();
    model.Follow(places);
    model.Append(u"[0] a", {0, -1});
    model.Append(u"          [0] z", {0, 0});  // not what the places give
    model.Append(u"[1] a", {1, -1});           // kept as text too: rows stay in order
    EXPECT_EQ(model.Count(), 3);
    EXPECT_EQ(model.Line(1), "          [0] z");
    EXPECT_EQ(model.Line(2), "[1] a");
    EXPECT_EQ(model.Place(2), (ResultLines::LinePlace{1, -1}));
    EXPECT_EQ(model.StoredTextUnits(), std::u16string_view(u"          [0] z[1] a").size());
}

// The highlights, the clicked line's span and an export come from the run's one search.
TEST_F(BigResults, OneSearchPerRunForHighlightsSpansAndExport) {
    RunOn("a(b)?", "ab a ab");
    EXPECT_EQ(searches_, 1);
    EXPECT_EQ(form_->Highlights->Highlighted(), (std::vector<Span>{{0, 2}, {3, 1}, {5, 2}}));
    form_->lstMatches->setCurrentIndex(form_->Matches().index(5));  // match 2, group 0
    ASSERT_TRUE(form_->Highlights->Selected());
    EXPECT_EQ(*form_->Highlights->Selected(), (Span{6, 1}));

    QTemporaryDir dir;
    const auto matches = VBScriptRegex::Regex::Create(u"a(b)?", {})->ExecuteAll(u"ab a ab");
    const std::vector<ResultExport::Record> records = ResultExport::Collect(*matches.get());
    searches_ = 0;
    const struct {
        const char* name;
        std::string expected;
    } files[] = {
        {"r.csv", ResultExport::ToCsv(records)},
        {"r.json", ResultExport::ToJson(records)},
        {"r.txt", ResultExport::ToText({u"[0] ab", u"          [0] b", u"[1] a", u"          [0] ",
                                        u"[2] ab", u"          [0] b"})},
    };
    for (const auto& file : files) {
        const QString path = dir.filePath(file.name);
        form_->Results->SaveTo(path, *ResultMenu::FormatOfName(path));
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        EXPECT_EQ(saved.readAll().toStdString(), file.expected) << file.name;
    }
    EXPECT_EQ(searches_, 0) << "the export searched again";
}

TEST_F(BigResults, TheExportFormatFollowsTheExtension) {
    using Format = ResultMenu::Format;
    EXPECT_EQ(ResultMenu::FormatOfName("a/b.CSV"), Format::Csv);
    EXPECT_EQ(ResultMenu::FormatOfName("b.json"), Format::Json);
    EXPECT_EQ(ResultMenu::FormatOfName("b.txt"), Format::Text);
    EXPECT_EQ(ResultMenu::FormatOfName("b.log"), Format::Text);
    EXPECT_EQ(ResultMenu::FormatOfName("b"), std::nullopt);
}

// A run that shows its progress (at once here: no quiet period) is stopped by Escape: the lines
// listed so far stay, the count line says so, and the keys typed meanwhile land nowhere.
TEST_F(BigResults, EscapeStopsALongRunKeepingItsLinesAndDroppingTypedKeys) {
    LongWork::SetQuietPeriod(0);
    const QString subject(20000, u'a');
    form_->edtPattern->setText("a");
    form_->edtText->setPlainText(subject);
    form_->edtPattern->setFocus();
    // Queued before the click, delivered during the run's first pause.
    for (Qt::Key key : {Qt::Key_X, Qt::Key_Escape}) {
        QCoreApplication::postEvent(form_->edtPattern,
                                    new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier,
                                                  key == Qt::Key_X ? "x" : QString()));
    }
    form_->btnGO->click();
    EXPECT_TRUE(shown_.isEmpty());
    const int listed = form_->Matches().Count();
    EXPECT_GT(listed, 0);
    EXPECT_LT(listed, 20000) << "the run went on to the end";
    EXPECT_EQ(form_->Matches().rowCount(), listed) << "every stored line is shown";
    EXPECT_EQ(form_->pnlOptions->lblSummary->text(),
              QString::fromStdU16String(RunSummary::StoppedAfter(listed)));
    EXPECT_EQ(form_->edtPattern->text(), "a");
    EXPECT_EQ(form_->edtText->toPlainText(), subject);
    EXPECT_FALSE(form_->pnlOptions->btnStop->isVisible());
}

// Past its first lines a run announces its lines in batches; one that fails midway (here the
// list refuses a line) still shows every line it stored, in one piece, and the error.
TEST_F(BigResults, ARunFailingPastItsFirstLinesShowsEveryLineItStored) {
    form_->Matches().SetCapacity(3000);
    RunOn("a", QString(5000, u'a'));
    EXPECT_EQ(shown_, QStringList{QString::fromUtf8("Impossible d'insérer une ligne.")});
    EXPECT_EQ(form_->Matches().Count(), 3000);
    EXPECT_EQ(form_->Matches().rowCount(), 3000) << "every stored line is shown";
    EXPECT_EQ(form_->Matches().data(form_->Matches().index(2999)).toString(), "[2999] a");
    EXPECT_FALSE(form_->Matches().index(3000).isValid());
}

TEST_F(BigResults, AShowingRunThatEndsListsEverythingAndCountsAsUsual) {
    LongWork::SetQuietPeriod(0);
    RunOn("a", QString(5000, u'a'));
    EXPECT_EQ(form_->Matches().Count(), 5000);
    EXPECT_EQ(form_->Matches().rowCount(), 5000);
    EXPECT_TRUE(form_->pnlOptions->lblSummary->text().startsWith(
        QString::fromUtf8("5\u00A0000 correspondances \u00B7 ")));
}

TEST_F(BigResults, TheCountLineSaysWhenTheListIsOutOfDate) {
    const QString outOfDate = QString::fromUtf8("modifié depuis le test");
    QLabel* summary = form_->pnlOptions->lblSummary;
    form_->edtText->insertPlainText("x");  // before any run: nothing to mark
    EXPECT_TRUE(summary->text().isEmpty());
    const std::function<void()> edits[] = {
        [&] { form_->edtPattern->setText("b"); },
        [&] { form_->edtText->insertPlainText("y"); },
        [&] { form_->pnlOptions->chkIgnoreCase->toggle(); },
        [&] { form_->pnlOptions->chkMultiline->toggle(); },
    };
    for (const auto& edit : edits) {
        RunOn("a", "abc");
        EXPECT_FALSE(summary->text().contains(outOfDate));
        edit();
        EXPECT_TRUE(summary->text().endsWith(outOfDate)) << summary->text().toStdString();
        EXPECT_TRUE(summary->text().startsWith(QString::fromUtf8("1 correspondance \u00B7 ")));
        EXPECT_TRUE(form_->Highlights->Highlighted().empty());
    }
}

TEST_F(BigResults, CopyingTheReplaceResultIsOffWhileTheDialogShowsAnError) {
    form_->edtPattern->setText("a**");
    form_->edtText->setPlainText("abc");
    ReplaceDialog* dialog = OpenReplaceDialog(*form_);
    dialog->edtReplacement->setText("x");
    ASSERT_FALSE(dialog->lblError->text().isEmpty());
    EXPECT_FALSE(dialog->btnCopy->isEnabled());
    form_->edtPattern->setText("a");
    ASSERT_TRUE(dialog->lblError->text().isEmpty());
    EXPECT_TRUE(dialog->btnCopy->isEnabled());
}

// A click that changes the selection shows the line's value and span, and a click on the
// line already selected shows them again.
TEST_F(BigResults, AClickShowsTheLineAndAClickOnTheSelectedLineShowsItAgain) {
    RunOn("a(b)", "ab ab");
    QListView* list = form_->lstMatches;
    const auto clickRow = [&](int row) {
        const QRect rect = list->visualRect(form_->Matches().index(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    };
    int handled = 0;
    const auto counted =
        QObject::connect(form_->edtValeur, &QPlainTextEdit::textChanged, [&] { ++handled; });
    form_->edtValeur->setPlainText("other");
    handled = 0;
    clickRow(2);
    EXPECT_EQ(form_->edtValeur->toPlainText(), "ab");
    EXPECT_EQ(handled, 1);
    form_->edtValeur->setPlainText("other");  // changed behind the list's back
    handled = 0;
    clickRow(2);  // the same line: clicked alone handles it
    EXPECT_EQ(form_->edtValeur->toPlainText(), "ab");
    EXPECT_EQ(handled, 1);
    QObject::disconnect(counted);
    ASSERT_TRUE(form_->Highlights->Selected());
    EXPECT_EQ(*form_->Highlights->Selected(), (Span{3, 2}));
}

// Qt's own texts follow the window's language: a line edit's context menu says "Annuler".
TEST(QtTexts, AreInFrenchOnceTheTranslationIsInstalled) {
    ASSERT_TRUE(QtFrench::Install(*QCoreApplication::instance()))
        << "qtbase_fr not found: install qt6-translations-l10n";
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Undo"), QString::fromUtf8("&Annuler"));
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
