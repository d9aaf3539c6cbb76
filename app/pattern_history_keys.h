#pragma once
// The pattern field's history: Up brings back the pattern of the run before (newest first),
// Down goes forward again, down to what was typed before the first Up. Every run adds its
// pattern (PatternHistory's rules); the list is kept beside the window's placement.
#include <QLineEdit>
#include <QObject>
#include <QStringList>

class PatternHistoryKeys : public QObject {
  public:
    explicit PatternHistoryKeys(QLineEdit* field);

    const QStringList& Entries() const { return entries_; }
    void SetEntries(QStringList entries);
    void Add(const QString& pattern);  // after a run; also ends a walk through the list

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Step(int by);

    QLineEdit* field_;
    QStringList entries_;
    int position_ = -1;  // -1: the field shows what was typed
    QString typed_;
};
