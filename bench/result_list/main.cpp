// vantello-bench-list: time and peak memory of listing 10,000, 100,000 and 1,000,000 result
// lines one at a time, through the window's model-backed list (QListView over ResultListModel,
// uniform item sizes) and through a plain QListWidget as the baseline. Offscreen.
//
// Each case runs in a child process of its own, so that the peak resident size (ru_maxrss)
// belongs to that case alone. A case: show the list, append the lines one by one (as a test run
// does), let the view lay out and paint, then scroll to the last line and paint again.
//
//   vantello-bench-list                  the whole table
//   vantello-bench-list --case KIND N    one case (KIND: model or widget), one result line
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QListWidget>
#include <QProcess>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/result_list_model.h"
#include "bench/result_list/peak_memory.h"

namespace {

using vantello::bench::PeakKilobytes;

// Lines shaped like a run's: a match line followed by two sub-match lines.
QString LineAt(int i) {
    const int match = i / 3;
    switch (i % 3) {
        case 0:
            return QStringLiteral("[%1]  aliquam erat").arg(match);
        case 1:
            return QStringLiteral("          [0] aliquam");
        default:
            return QStringLiteral("          [1] erat");
    }
}

int RunCase(int argc, char* argv[], const std::string& kind, int count) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const long startKb = PeakKilobytes();
    QListView* view = nullptr;
    ResultListModel* model = nullptr;
    QListWidget* widget = nullptr;
    if (kind == "model") {
        view = new QListView;
        model = new ResultListModel(view);
        view->setModel(model);
        view->setUniformItemSizes(true);
    } else if (kind == "widget") {
        widget = new QListWidget;
        view = widget;
    } else {
        std::fprintf(stderr, "unknown kind %s\n", kind.c_str());
        return 2;
    }
    view->resize(330, 190);
    view->show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < count; ++i) {
        if (model)
            model->Append(LineAt(i));
        else
            widget->addItem(LineAt(i));
    }
    QApplication::processEvents();  // layout and first paint
    const double appendSeconds = timer.nsecsElapsed() / 1e9;

    timer.restart();
    view->scrollToBottom();
    view->viewport()->repaint();
    QApplication::processEvents();
    const double scrollSeconds = timer.nsecsElapsed() / 1e9;

    std::printf("%s %d %.3f %.4f %.1f %.1f\n", kind.c_str(), count, appendSeconds, scrollSeconds,
                startKb / 1024.0, PeakKilobytes() / 1024.0);
    delete view;
    return 0;
}

int RunTable(int argc, char* argv[]) {
    QCoreApplication application(argc, argv);
    std::printf("%-8s %10s %12s %12s %14s %14s\n", "list", "lines", "append s", "scroll s",
                "base MB", "peak MB");
    for (int count : {10000, 100000, 1000000}) {
        for (const char* kind : {"model", "widget"}) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(),
                        {"--case", kind, QString::number(count)});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::printf("%-8s %10d   failed\n", kind, count);
                continue;
            }
            char name[16];
            int lines = 0;
            double append = 0, scroll = 0, base = 0, peak = 0;
            const QByteArray out = child.readAllStandardOutput();
            if (std::sscanf(out.constData(), "%15s %d %lf %lf %lf %lf", name, &lines, &append,
                            &scroll, &base, &peak) != 6) {
                std::printf("%-8s %10d   unreadable output\n", kind, count);
                continue;
            }
            std::printf("%-8s %10d %12.3f %12.4f %14.1f %14.1f\n", name, lines, append, scroll,
                        base, peak);
            std::fflush(stdout);
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc == 4 && std::strcmp(argv[1], "--case") == 0) {
        return RunCase(argc, argv, argv[2], std::atoi(argv[3]));
    }
    return RunTable(argc, argv);
}
