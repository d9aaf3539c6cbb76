// vantello-bench-window-parts: two parts of the tester window on big inputs, offscreen (on the
// X display when DISPLAY is set), each beside a peer measured in the same run.
//
//   table   "Détails", tab "Correspondances", after a run that lists 1,000,000 matches of
//           (\w)(\w*) : the table filled (the model reset and the view painted), sorted by value,
//           sorted back by number, and its first screen of cells read. Peer: the same cells
//           formed once into a QStandardItemModel (a string object per cell), the way a table
//           that copies its rows would hold them.
//   paste   a line of 400,000 characters (words, then one unbroken run of letters) pasted into
//           the subject field and painted, then one character typed. Peer: the same into a
//           QPlainTextEdit that wraps every line at its width.
//
// One line per measure, "part=NAME what_s=X", then the ratio to the peer.
#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QSettings>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>

#include "app/details_match_model.h"
#include "app/details_window.h"
#include "app/error_box.h"
#include "app/form1.h"
#include "app/result_list_model.h"
#include "engine/com/server.h"
#include "platform/com/runtime.h"

namespace {

double Seconds(const QElapsedTimer& timer) {
    return double(timer.nsecsElapsed()) / 1e9;
}

// Everything posted so far handled, the widget painted.
void Settle(QWidget& widget) {
    QApplication::processEvents();
    widget.repaint();
    QApplication::processEvents();
}

// "ab cd ef ..." with `words` two-letter words.
QString Words(int words) {
    QString text;
    text.reserve(words * 3);
    for (int i = 0; i < words; ++i) {
        text += QChar(u'a' + i % 26);
        text += QChar(u'a' + (i / 26) % 26);
        text += u' ';
    }
    return text;
}

void Table(TForm1& form) {
    form.edtPattern->setText(QStringLiteral("(\\w)(\\w*)"));
    form.edtText->setPlainText(Words(1'000'000));
    form.btnGO->click();
    QApplication::processEvents();
    const SharedRunPlaces places = form.Matches().Places();
    if (!places) {
        std::printf("part=table no places\n");
        return;
    }
    DetailsWindow* details = OpenDetailsWindow(form);
    details->tabs->setCurrentWidget(details->tblMatches->parentWidget());
    DetailsMatchModel& model = details->Matches();
    model.Show(nullptr);
    Settle(*details);

    QElapsedTimer timer;
    timer.start();
    model.Show(places);
    Settle(*details);
    const double fill = Seconds(timer);
    timer.restart();
    details->tblMatches->sortByColumn(4, Qt::DescendingOrder);
    Settle(*details);
    const double sortValue = Seconds(timer);
    timer.restart();
    details->tblMatches->sortByColumn(0, Qt::AscendingOrder);
    Settle(*details);
    const double sortBack = Seconds(timer);
    timer.restart();
    std::size_t units = 0;
    for (int row = 0; row < 40; ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            units += std::size_t(
                model.data(model.index(row, column), Qt::DisplayRole).toString().size());
    const double screen = Seconds(timer);

    // The peer: every cell formed once as an item.
    timer.restart();
    QStandardItemModel copies(model.rowCount(), model.columnCount());
    for (int row = 0; row < model.rowCount(); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            copies.setItem(row, column,
                           new QStandardItem(
                               model.data(model.index(row, column), Qt::DisplayRole).toString()));
    QTableView view;
    view.verticalHeader()->hide();
    view.setModel(&copies);
    view.show();
    Settle(view);
    const double peer = Seconds(timer);

    std::printf(
        "part=table rows=%d columns=%d fill_s=%.3f sort_value_s=%.3f sort_back_s=%.3f "
        "first_screen_s=%.6f (%zu units)\n",
        model.rowCount(), model.columnCount(), fill, sortValue, sortBack, screen, units);
    std::printf("part=table peer=item-per-cell fill_s=%.3f peer_over_table=%.0f\n", peer,
                peer / fill);
}

struct PasteTimes {
    double paste = 0;  // the line pasted and painted
    double key = 0;    // then one character typed at its end and painted
};

PasteTimes Paste(QPlainTextEdit& field, const QString& line) {
    field.clear();
    Settle(field);
    QApplication::clipboard()->setText(line);
    PasteTimes times;
    QElapsedTimer timer;
    timer.start();
    field.setFocus();
    field.paste();
    Settle(field);
    times.paste = Seconds(timer);
    timer.restart();
    field.insertPlainText(QStringLiteral("x"));
    Settle(field);
    times.key = Seconds(timer);
    return times;
}

void PasteLine(TForm1& form, const char* kind, const QString& piece) {
    QString line;
    line.reserve(400'000);
    while (line.size() < 400'000) line += piece;
    line.truncate(400'000);
    QPlainTextEdit wrapping;  // the peer: a field that wraps every line at its width
    wrapping.setFont(form.edtText->font());
    wrapping.resize(form.edtText->size());
    wrapping.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    wrapping.show();
    // Alternated, so that a cache warmed by the first paste favours neither.
    for (int round = 0; round < 2; ++round) {
        const PasteTimes peer = Paste(wrapping, line);
        const PasteTimes subject = Paste(*form.edtText, line);
        std::printf("part=paste line=%s round=%d units=%lld subject_field_s=%.3f then_key_s=%.3f\n",
                    kind, round, (long long)form.edtText->document()->characterCount() - 1,
                    subject.paste, subject.key);
        std::printf(
            "part=paste line=%s round=%d peer=wrapping-field paste_s=%.3f "
            "then_key_s=%.3f ratio=%.3f\n",
            kind, round, peer.paste, peer.key, subject.paste / peer.paste);
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);  // each figure out as soon as it is measured
    if (qEnvironmentVariableIsEmpty("DISPLAY")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;  // the window's placement store: never the user's
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication application(argc, argv);
    if (!com::SUCCEEDED(com::CoInitialize(nullptr))) return 3;
    const bool table = argc < 2 || std::strcmp(argv[1], "paste") != 0;
    const bool paste = argc < 2 || std::strcmp(argv[1], "table") != 0;
    {
        const auto engineClass = vantello::engine::com_server::RegisterRegExpClass();
        ErrorBox::SetPresenter([](const QString&, const QString& text) {
            std::fprintf(stderr, "error box: %s\n", qPrintable(text));
        });
        TForm1 form;
        form.show();
        Settle(form);
        if (paste) {
            PasteLine(form, "words", QStringLiteral("lorem ipsum dolor sit amet, "));
            // No break opportunity anywhere: base64, a minified file.
            PasteLine(form, "unbroken", QStringLiteral("QmFzZTY0K0RhdGEvWFla"));
        }
        if (table) Table(form);
    }
    com::CoUninitialize();
    return 0;
}
