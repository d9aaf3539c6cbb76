// The standard error box's text and the handler guard, with the box replaced by a recorder.
#include "app/error_box.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <stdexcept>

#include "platform/com/exceptions.h"

namespace {

// Checks how a message becomes the box's text, and how RunHandler() turns whatever a handler
// throws into one shown box. The text cases call TextFor() directly; the guard cases go through a
// fixture that swaps in a presenter recording captions and texts, so no dialog opens.
TEST(ErrorBoxText, PeriodAddedOnlyAfterCharactersAboveThePeriod) {
    struct Case {
        const char* message;
        const char* shown;
    };
    // The last character's code decides: ")" (41), "," (44) and "-" (45) come before "." (46) and
    // add nothing, while "/" (47) and "é" (233) add a period. An empty message stays empty.
    const Case cases[] = {
        {"Syntax error in regular expression", "Syntax error in regular expression."},
        {"Already ends with a period.", "Already ends with a period."},
        {"Impossible de convertir le variant de type (Null) en type (String)",
         "Impossible de convertir le variant de type (Null) en type (String)"},
        {"", ""},
        {"ends with a blank ", "ends with a blank "},
        {"ends with a comma,", "ends with a comma,"},
        {"ends with a dash-", "ends with a dash-"},
        {"ends with a slash/", "ends with a slash/."},  // "/" comes right after "."
        {"Impossible d'insérer une ligne", "Impossible d'insérer une ligne."},
        {"ends with é", "ends with é."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorBox::TextFor(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << c.message;
    }
}

class HandlerGuard : public ::testing::Test {
  protected:
    void SetUp() override {
        // The recorder captures this, so TearDown() must put the previous presenter back before
        // the fixture is destroyed.
        previous_ = ErrorBox::SetPresenter([this](const QString& caption, const QString& text) {
            captions_ << caption;
            shown_ << text;
        });
    }
    void TearDown() override { ErrorBox::SetPresenter(previous_); }

    QStringList captions_, shown_;
    ErrorBox::Presenter previous_;
};

TEST_F(HandlerGuard, ShowsWhatLeavesAHandlerAndGoesOn) {
    ErrorBox::RunHandler([] { throw com::EOleSysError("Classe non enregistrée", 0); });
    ErrorBox::RunHandler([] { throw std::runtime_error("plain failure"); });
    // Not a std::exception, so there is no message to read and a fixed text is shown.
    ErrorBox::RunHandler([] { throw 42; });
    int ran = 0;
    ErrorBox::RunHandler([&] { ++ran; });
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(shown_, (QStringList{QString::fromUtf8("Classe non enregistrée."), "plain failure.",
                                   QString::fromUtf8("Exception de type inconnu.")}));
    EXPECT_EQ(captions_, (QStringList{"Vantello", "Vantello", "Vantello"}));
}

}  // namespace
