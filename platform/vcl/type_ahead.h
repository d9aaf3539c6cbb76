#pragma once
// The text that a list's type-ahead search collects from the keys typed: a pause of 500 ms
// or more starts afresh, Backspace removes the last character collected. Times are
// milliseconds from any fixed origin, handed in so that the rule is tested without a clock.
#include <QString>
#include <limits>

class TTypeAhead {
  public:
    static constexpr qint64 kPauseMs = 500;

    // Adds `text` typed at `nowMs`; returns everything collected.
    const QString& Type(const QString& text, qint64 nowMs);
    // Removes the last character collected (none after a pause); returns what is left.
    const QString& Backspace(qint64 nowMs);

  private:
    void StartAfreshAfterAPause(qint64 nowMs);

    QString collected_;
    qint64 lastKeyMs_ = std::numeric_limits<qint64>::min() / 2;
};
