#pragma once
// The tester window as a program holds it from outside: made, shown, given a pattern and a
// subject, run by "Tester", read back. The window (app/) implements it; the programs that hold
// the window without reaching into its classes (vantello's main, the window benchmark) use only
// this header, so the window's classes stay free to change.
//
//   std::unique_ptr<TesterWindow> window = TesterWindow::Create();
//   window->SetPattern(u"(.)");  window->SetSubject(text);  window->ClickTester();
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class TesterWindow {
  public:
    // Makes the one window of the program (it runs its creation handler); COM must be initialised
    // on this thread and the engine's class registered for a run to find it.
    static std::unique_ptr<TesterWindow> Create();
    // Where the window's error box goes instead of a dialog (a program without a user, such as
    // a benchmark, records the text); returns the presenter it replaces.
    using ErrorPresenter = std::function<void(const QString& caption, const QString& text)>;
    static ErrorPresenter SetErrorPresenter(ErrorPresenter presenter);

    virtual ~TesterWindow() = default;

    virtual QWidget& Widget() = 0;
    virtual void SetPattern(const QString& pattern) = 0;
    virtual void SetSubject(const QString& subject) = 0;
    // Clicks "Tester": the run, its count line, its highlights, as a user's click does.
    virtual void ClickTester() = 0;

    // The lines the result list holds, and the matches the last run counted.
    virtual int ListedLines() const = 0;
    virtual int LastMatchCount() const = 0;
    // Shows the highlights of the last run again from its places (what a run does after
    // listing its lines); false when the run kept no places.
    virtual bool ShowRunHighlights() = 0;
    // Empties the result list and removes the highlights, giving their memory back.
    virtual void ClearResults() = 0;
};
