// TesterWindow (window_api/tester_window.h) over TForm1.
#include <QPlainTextEdit>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/match_highlighter.h"
#include "app/result_list_model.h"
#include "window_api/tester_window.h"

namespace {

// Holds the form by value, so the form is built and destroyed together with this object, and
// Widget() hands out a reference that is valid only as long.
class TesterWindowOfForm final : public TesterWindow {
  public:
    QWidget& Widget() override { return form_; }
    void SetPattern(const QString& pattern) override { form_.edtPattern->setText(pattern); }
    void SetSubject(const QString& subject) override { form_.edtText->setPlainText(subject); }
    void ClickTester() override { form_.btnGO->click(); }
    int ListedLines() const override { return form_.Matches().Count(); }
    int LastMatchCount() const override { return form_.LastMatchCount(); }
    // Draws from the places the result list already holds, without a new search. When the list has
    // none, it returns false and leaves the current highlights as they are.
    bool ShowRunHighlights() override {
        const SharedRunPlaces& places = form_.Matches().Places();
        if (!places) return false;
        form_.Highlights->Show(places);
        return true;
    }
    void ClearResults() override {
        form_.Matches().Clear();
        form_.Highlights->Clear();
    }

  private:
    TForm1 form_;
};

}  // namespace

std::unique_ptr<TesterWindow> TesterWindow::Create() {
    return std::make_unique<TesterWindowOfForm>();
}

TesterWindow::ErrorPresenter TesterWindow::SetErrorPresenter(ErrorPresenter presenter) {
    // The presenter is handed to ErrorBox, not to a form, so it is not tied to one window.
    return ErrorBox::SetPresenter(std::move(presenter));
}
