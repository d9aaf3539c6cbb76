#include "app/result_menu.h"

#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <stdexcept>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/replace_dialog.h"
#include "app/result_list_model.h"
#include "regex_layer/regex.h"
#include "support/result_export.h"

ResultMenu::ResultMenu(TForm1& form) : QObject(&form), form_(form) {
    form_.lstMatches->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(form_.lstMatches, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { ShowMenu(at); });
}

void ResultMenu::Remember(std::u16string pattern, VBScriptRegex::TRegexOptions options,
                          std::u16string subject) {
    lastRun_ = LastRun{std::move(pattern), options, std::move(subject)};
}

void ResultMenu::CopyValue() const {
    QGuiApplication::clipboard()->setText(form_.edtValeur->toPlainText());
}

void ResultMenu::CopyAllLines() const {
    const ResultListModel& lines = form_.Matches();
    QString text;
    for (int row = 0; row < lines.Count(); ++row) {
        text += lines.Line(row);
        text += u'\n';
    }
    QGuiApplication::clipboard()->setText(text);
}

void ResultMenu::SaveTo(const QString& path, Format format) const {
    std::string bytes;
    if (format == Format::Text) {
        std::vector<std::u16string> lines;
        const ResultListModel& model = form_.Matches();
        lines.reserve(static_cast<std::size_t>(model.Count()));
        for (int row = 0; row < model.Count(); ++row)
            lines.push_back(model.Line(row).toStdU16String());
        bytes = ResultExport::ToText(lines);
    } else {
        if (!lastRun_)
            throw std::runtime_error("Aucun résultat à enregistrer : lancez d'abord un test");
        const auto matches = VBScriptRegex::Regex::Create(lastRun_->pattern, lastRun_->options)
                                 ->ExecuteAll(lastRun_->subject);
        const std::vector<ResultExport::Record> records = ResultExport::Collect(*matches.get());
        bytes =
            format == Format::Csv ? ResultExport::ToCsv(records) : ResultExport::ToJson(records);
    }
    ResultExport::SaveAtomically(path, bytes);
}

void ResultMenu::SaveAs() {
    const QString text = QStringLiteral("Lignes (*.txt)");
    const QString csv = QStringLiteral("Correspondances CSV (*.csv)");
    const QString json = QStringLiteral("Correspondances JSON (*.json)");
    QString filter = text;
    QString path = QFileDialog::getSaveFileName(
        &form_, QStringLiteral("Enregistrer sous"), {},
        QStringList{text, csv, json}.join(QStringLiteral(";;")), &filter);
    if (path.isEmpty()) return;
    const Format format = filter == csv    ? Format::Csv
                          : filter == json ? Format::Json
                                           : Format::Text;
    const char* suffix = format == Format::Csv ? ".csv" : format == Format::Json ? ".json" : ".txt";
    if (QFileInfo(path).suffix().isEmpty()) path += QString::fromLatin1(suffix);
    ErrorBox::RunHandler([&] { SaveTo(path, format); });
}

void ResultMenu::ShowMenu(const QPoint& at) {
    QMenu menu(form_.lstMatches);
    QAction* copyValue = menu.addAction(QStringLiteral("Copier la valeur"));
    copyValue->setEnabled(!form_.edtValeur->toPlainText().isEmpty());
    QAction* copyAll = menu.addAction(QStringLiteral("Copier toutes les lignes"));
    copyAll->setEnabled(form_.Matches().Count() > 0);
    menu.addSeparator();
    QAction* saveAs = menu.addAction(QStringLiteral("Enregistrer sous…"));
    saveAs->setEnabled(form_.Matches().Count() > 0);
    menu.addSeparator();
    QAction* replace = menu.addAction(QStringLiteral("Remplacer…"));
    replace->setShortcut(QKeySequence(Qt::ControlModifier | Qt::Key_R));
    const QAction* chosen = menu.exec(form_.lstMatches->viewport()->mapToGlobal(at));
    if (chosen == copyValue) CopyValue();
    if (chosen == copyAll) CopyAllLines();
    if (chosen == saveAs) SaveAs();
    if (chosen == replace) OpenReplaceDialog(form_);
}
