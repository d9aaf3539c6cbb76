// Test runs whose engine fails part-way, driven against the scripted fake engine: what the
// user is shown and which lines stay listed for each failing step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/result_list_model.h"
#include "tests/regex_layer/fake_engine.h"

namespace {

class RunFailures : public ::testing::Test {
  protected:
    void SetUp() override {
        previous_ =
            ErrorBox::SetPresenter([this](const QString&, const QString& text) { shown_ << text; });
        form_ = std::make_unique<TForm1>();
        form_->edtValeur->setPlainText(QStringLiteral("an earlier value"));
    }
    void TearDown() override {
        form_.reset();
        ErrorBox::SetPresenter(previous_);
    }
    void Run() {
        ErrorBox::RunHandler([&] { form_->btnGOClick(form_->btnGO); });
    }
    QStringList Lines() const {
        QStringList lines;
        for (int row = 0; row < form_->Matches().Count(); ++row)
            lines << form_->Matches().Line(row);
        return lines;
    }

    QStringList shown_;
    ErrorBox::Presenter previous_;
    std::unique_ptr<TForm1> form_;
};

TEST_F(RunFailures, FailingStepsAndWhatStaysListed) {
    struct Row {
        const char* failingCall;  // empty: a Null sub-match instead of a failing call
        const char* shown;
        QStringList lines;
    };
    const QStringList bothLines = {"[0] m", "          [0] a"};
    const Row rows[] = {
        {"put_Pattern", "refused.", {}},                         // creating the pattern object
        {"Execute", "Syntax error in regular expression.", {}},  // the search, translated
        {"Matches.Count", "refused.", {}},
        {"Match.Value", "refused.", {}},
        {"Match.SubMatches", "refused.", {"[0] m"}},
        {"SubMatches.Item", "refused.", {"[0] m"}},
        // A Null sub-match cannot become text; the message ends with ")" and gets no period.
        {"",
         "Impossible de convertir le variant de type (Null) en type (String)",
         {"[0] m", "          [0] a"}},
    };
    for (const Row& row : rows) {
        fake::FakeEngine engine;
        engine->matches = {{u"m", {com::Variant(u"a")}}};
        if (*row.failingCall) {
            const auto hr = std::string(row.failingCall) == "Execute" ? com::MakeControlError(5017)
                                                                      : com::E_FAIL;
            engine->failures[row.failingCall] = {hr, u"refused"};
        } else {
            engine->matches[0].subMatches.push_back(com::Variant::Null());
        }
        shown_.clear();
        Run();
        EXPECT_EQ(shown_, QStringList{QString::fromUtf8(row.shown)}) << row.failingCall;
        EXPECT_EQ(Lines(), row.lines) << row.failingCall;
        EXPECT_TRUE(form_->edtValeur->toPlainText().isEmpty())
            << "emptied before anything can fail";
        EXPECT_EQ(engine->liveObjects, 0)
            << "everything released after the failure: " << row.failingCall;
    }
    // Sanity: without failures the same script lists both lines.
    fake::FakeEngine engine;
    engine->matches = {{u"m", {com::Variant(u"a")}}};
    shown_.clear();
    Run();
    EXPECT_TRUE(shown_.isEmpty());
    EXPECT_EQ(Lines(), bothLines);
}

// The layer calls of a run with two matches, as the fake engine records them: the count once,
// each match fetched twice (for its value, then for its sub-matches), each sub-match count once,
// the count again at the end.
TEST_F(RunFailures, ATwoMatchRunCallsTheLayerInItsOrder) {
    fake::FakeEngine engine;
    engine->matches = {{u"m", {com::Variant(u"a")}}, {u"n", {com::Variant(u"b"), com::Variant()}}};
    Run();
    ASSERT_TRUE(shown_.isEmpty());
    EXPECT_EQ(Lines(), QStringList({"[0] m", "          [0] a", "[1] n", "          [0] b",
                                    "          [1] "}));
    const auto execute = std::find(engine->calls.begin(), engine->calls.end(), "Execute");
    ASSERT_NE(execute, engine->calls.end());
    const std::vector<std::string> run(execute, engine->calls.end());
    const std::vector<std::string> expected = {
        "Execute",          "Matches.Count",    "Matches.Item",     "Match.Value",
        "Matches.Item",     "Match.SubMatches", "SubMatches.Count", "SubMatches.Item",
        "Matches.Item",     "Match.Value",      "Matches.Item",     "Match.SubMatches",
        "SubMatches.Count", "SubMatches.Item",  "SubMatches.Item",  "Matches.Count"};
    EXPECT_EQ(run, expected);
    EXPECT_EQ(engine->liveObjects, 0);
}

// A count that fails at a given point of the run: the sub-match count of the first match, or
// the collection's count at the end (failed once the last line is listed).
TEST_F(RunFailures, FailingCountsKeepTheLinesBefore) {
    struct Row {
        const char* name;
        const char* failingCall;
        int failFromLine;  // the failure is scripted once the list holds this many lines
        QStringList lines;
    };
    const Row rows[] = {
        {"sub-match count", "SubMatches.Count", 0, {"[0] m"}},
        {"final count", "Matches.Count", 2, {"[0] m", "          [0] a"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fake::FakeEngine engine;
        engine->matches = {{u"m", {com::Variant(u"a")}}};
        const auto fail = [&] { engine->failures[row.failingCall] = {com::E_FAIL, u"refused"}; };
        if (row.failFromLine == 0) fail();
        const QMetaObject::Connection listed =
            QObject::connect(&form_->Matches(), &QAbstractItemModel::rowsInserted, [&] {
                if (form_->Matches().Count() == row.failFromLine) fail();
            });
        shown_.clear();
        Run();
        QObject::disconnect(listed);
        EXPECT_EQ(shown_, QStringList{"refused."});
        EXPECT_EQ(Lines(), row.lines);
        EXPECT_EQ(engine->liveObjects, 0);
        EXPECT_EQ(std::count(engine->calls.begin(), engine->calls.end(), row.failingCall),
                  row.failFromLine == 0 ? 1 : 2);
    }
}

// The busy cursor shows while the lines are listed and is gone after the run, failed or not.
TEST_F(RunFailures, BusyCursorDuringTheRunOnly) {
    for (const bool failing : {false, true}) {
        SCOPED_TRACE(failing ? "failing run" : "run");
        fake::FakeEngine engine;
        engine->matches = {{u"m", {com::Variant(u"a")}}};
        if (failing) engine->failures["SubMatches.Item"] = {com::E_FAIL, u"refused"};
        std::vector<Qt::CursorShape> whileListing;
        const QMetaObject::Connection listed =
            QObject::connect(&form_->Matches(), &QAbstractItemModel::rowsInserted, [&] {
                const QCursor* cursor = QGuiApplication::overrideCursor();
                whileListing.push_back(cursor ? cursor->shape() : Qt::ArrowCursor);
            });
        Run();
        QObject::disconnect(listed);
        EXPECT_EQ(whileListing, std::vector<Qt::CursorShape>(Lines().size(), Qt::WaitCursor));
        EXPECT_FALSE(whileListing.empty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

TEST_F(RunFailures, NoEngineClassShowsThePlatformMessage) {
    com::CoInitialize(nullptr);
    Run();
    com::CoUninitialize();
    EXPECT_EQ(
        shown_,
        QStringList{"Classe non enregistrée, ClassID: {3F4DACA4-160D-11D2-A8E9-00104B365C9F}."});
    EXPECT_TRUE(Lines().isEmpty());
}

}  // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The placement store lives in a temporary folder: the user's settings are never touched.
    QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
