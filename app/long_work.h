#pragma once
// Work that may take long on the main thread: a run listing millions of lines, an export.
// Under half a second nothing shows; past it the window keeps painting (events are processed
// between batches of the work, about twenty times a second), the count line tells how far the
// work has got, "Arrêter" shows beside it, and Escape or that button stops the work: the next
// Step() throws LongWork::Stopped, which unwinds the work as any failure would (what it listed
// stays listed). While the work shows, input meant for the rest of the window is dropped, so no
// key typed meanwhile lands in the pattern or the subject, nothing starts a second run and the
// window cannot close under the work; what was typed before the first batch, still queued, is
// dropped as well.
//
// Why events between batches on the main thread rather than a worker thread: the run's result
// objects are COM-style objects made on this thread, which must stay on it, and the run makes
// its calls to them in a fixed order, one line at a time, into a list the view reads; a worker
// would need the objects marshalled and the lines queued to the view. Processing events every
// few thousand lines keeps every call where it was and costs one clock read per batch.
#include <QElapsedTimer>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <exception>
#include <functional>

class LongWork : public QObject {
  public:
    struct Stopped : std::exception {
        const char* what() const noexcept override { return "stopped"; }
    };

    static constexpr qint64 kQuietMs = 500;  // work shorter than this looks as it always did
    // How long work stays quiet (kQuietMs unless changed): tests set 0 so that the first batch
    // already shows, without depending on the machine's speed.
    static void SetQuietPeriod(qint64 ms) { quietMs_ = ms; }
    static constexpr qint64 kPauseEveryMs = 50;

    // `window`: whose input is held back; `progress`: the count line, given its text back at the
    // end; `stop`: "Arrêter".
    LongWork(QWidget& window, QLabel& progress, QPushButton& stop);
    ~LongWork() override;

    // Called often (every line); a clock read every kStride calls. Once the work has taken
    // kQuietMs, every kPauseEveryMs: `beforeEvents()` (the caller shows what it has), the
    // progress line set to `progress()`, the window's events processed. Throws Stopped once a
    // stop was asked for.
    template <class Progress, class BeforeEvents>
    void Step(Progress&& progress, BeforeEvents&& beforeEvents) {
        if (--countdown_ != 0) return;
        countdown_ = kStride;
        if (clock_.elapsed() < nextPause_) return;
        if (!shown_) Show();
        beforeEvents();
        Pause(progress());
    }
    bool Shown() const { return shown_; }
    bool StopAsked() const { return stopAsked_; }
    qint64 ElapsedMs() const { return clock_.elapsed(); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    static constexpr unsigned kStride = 1024;

    void Show();
    void Pause(const QString& progress);

    QWidget& window_;
    QLabel& progress_;
    QPushButton& stop_;
    QString textBefore_;  // the progress line's text, back once the work is over
    QElapsedTimer clock_;
    static inline qint64 quietMs_ = kQuietMs;
    qint64 nextPause_ = quietMs_;
    unsigned countdown_ = kStride;
    bool shown_ = false;
    bool stopAsked_ = false;
};
