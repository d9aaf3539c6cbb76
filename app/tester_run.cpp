#include "app/tester_run.h"

#include <QElapsedTimer>
#include <chrono>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/run_options_panel.h"
#include "support/run_summary.h"

namespace TesterRun {

void Run(TForm1& form) {
    form.pnlOptions->lblSummary->clear();
    QElapsedTimer timer;
    timer.start();
    bool succeeded = false;
    ErrorBox::RunHandler([&] {
        form.btnGOClick(form.btnGO);
        succeeded = true;
    });
    if (!succeeded) return;
    const std::chrono::nanoseconds elapsed(timer.nsecsElapsed());
    form.pnlOptions->lblSummary->setText(
        QString::fromStdU16String(RunSummary::Line(form.LastMatchCount(), elapsed)));
}

}  // namespace TesterRun
