#pragma once
// What the result list's context menu needs from its window, and nothing more: the list, its
// lines, the value field's text, the Replace dialog and a way to run long work. The window
// hands the menu one of these, so neither includes the other.
#include <QListView>
#include <QString>
#include <memory>

class LongWork;
class ResultListModel;
class ResultMenu;

class ResultMenuHost {
  public:
    virtual ~ResultMenuHost() = default;

    virtual QListView& List() = 0;
    virtual const ResultListModel& Lines() = 0;
    virtual QString ValueText() = 0;
    virtual void OpenReplace() = 0;
    virtual void OpenDetails() = 0;
    // Long work with the window's progress line and "Arrêter" (see LongWork).
    virtual std::unique_ptr<LongWork> StartLongWork() = 0;
};

// The menu over `host`'s list; owned by the list, as its child.
ResultMenu* CreateResultMenu(std::unique_ptr<ResultMenuHost> host);
