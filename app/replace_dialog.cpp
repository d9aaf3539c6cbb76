/*
 * Builds the replacement dialog and runs the engine on inputs fetched through a callback at each
 * computation. Changes in the dialog or in the main window's fields go through ComputeIfLive,
 * which either calls Compute at once or leaves it to the button. Compute writes either a result or
 * an error text, so the two never show together. OpenReplaceDialog ties one dialog to the form and
 * reuses it.
 */
#include "app/replace_dialog.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>

#include "app/error_box.h"
#include "app/form1.h"
#include "app/run_options_panel.h"
#include "app/second_window_placement.h"
#include "regex_layer/regex.h"

ReplaceDialog::ReplaceDialog(std::function<Input()> input, QWidget* parent)
    : QDialog(parent), input_(std::move(input)) {
    setWindowTitle(QStringLiteral("Remplacer"));
    auto* grid = new QGridLayout(this);
    edtReplacement = new QLineEdit(this);
    // QLineEdit cuts its text at 32767 characters by default; this lifts that limit.
    edtReplacement->setMaxLength(std::numeric_limits<int>::max());
    chkAll = new QCheckBox(QStringLiteral("Toutes"), this);
    chkAll->setChecked(true);
    edtResult = new QPlainTextEdit(this);
    edtResult->setReadOnly(true);
    lblError = new QLabel(this);
    lblError->setWordWrap(true);
    lblError->setStyleSheet(QStringLiteral("color: #b00000"));
    btnCompute = new QPushButton(QStringLiteral("Calculer"), this);
    btnCopy = new QPushButton(QStringLiteral("Copier le résultat"), this);
    btnClose = new QPushButton(QStringLiteral("Fermer"), this);
    // In a QDialog, push buttons are auto-default, so Enter in the replacement field would press
    // one of them.
    for (QPushButton* button : {btnCompute, btnCopy, btnClose}) button->setAutoDefault(false);

    grid->addWidget(new QLabel(QStringLiteral("Remplacement : "), this), 0, 0);
    grid->addWidget(edtReplacement, 0, 1);
    grid->addWidget(chkAll, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Résultat : "), this), 1, 0, Qt::AlignTop);
    grid->addWidget(edtResult, 1, 1, 1, 2);
    grid->addWidget(lblError, 2, 1, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCompute);
    buttons->addWidget(btnCopy);
    buttons->addWidget(btnClose);
    grid->addLayout(buttons, 3, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(1, 1);
    if (parent)
        SecondWindowPlacement::Restore(*this, SecondWindowPlacement::kReplace, *parent);
    else
        resize(SecondWindowPlacement::kDefaultSize);

    // Connected after the initial setChecked, so building the dialog computes nothing.
    connect(edtReplacement, &QLineEdit::textChanged, this, [this] { ComputeIfLive(); });
    connect(chkAll, &QCheckBox::toggled, this, [this] { ComputeIfLive(); });
    connect(btnCompute, &QPushButton::clicked, this, [this] { Compute(); });
    connect(btnCopy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(edtResult->toPlainText()); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
}

// Saved here rather than on close, so that every way of hiding the dialog stores its placement.
void ReplaceDialog::hideEvent(QHideEvent* event) {
    SecondWindowPlacement::Save(*this, SecondWindowPlacement::kReplace);
    QDialog::hideEvent(event);
}

void ReplaceDialog::ComputeIfLive() {
    // The limit is inclusive: 1,000,000 code units are still replaced live, while 1,000,001 enable
    // the button and leave the replacement to it.
    const bool live = input_().subject.size() <= kLiveLimit;
    btnCompute->setEnabled(!live);
    if (live) Compute();
}

// The regex is created afresh each time, so an invalid pattern is reported here just like a
// failing replacement. The catch also keeps exceptions from leaving through the Qt slots that call
// this.
void ReplaceDialog::Compute() {
    try {
        const Input input = input_();
        const com::ComPtr<VBScriptRegex::IRegex> regex =
            VBScriptRegex::Regex::Create(input.pattern, input.options);
        const std::u16string replacement = edtReplacement->text().toStdU16String();
        const std::u16string result = chkAll->isChecked()
                                          ? regex->ReplaceAll(input.subject, replacement)
                                          : regex->Replace(input.subject, replacement);
        edtResult->setPlainText(QString::fromStdU16String(result));
        lblError->clear();
        btnCopy->setEnabled(true);
    } catch (...) {
        edtResult->clear();
        lblError->setText(ErrorBox::TextFor(ErrorBox::MessageOf(std::current_exception())));
        btnCopy->setEnabled(false);  // nothing to copy: the error is not a result
    }
}

ReplaceDialog* OpenReplaceDialog(TForm1& form) {
    // The form is the dialog's parent, so findChild finds the one made earlier and the connections
    // below are made only once.
    auto* dialog = form.findChild<ReplaceDialog*>();
    if (!dialog) {
        dialog = new ReplaceDialog(
            [&form] {
                return ReplaceDialog::Input{form.edtPattern->text().toStdU16String(),
                                            form.pnlOptions->Options(),
                                            form.SubjectText().toStdU16String()};
            },
            &form);
        // The pattern, the options or the subject changed: a short subject follows at once.
        const auto follow = [dialog] {
            // A hidden dialog ignores edits; the ComputeIfLive call after show() catches up with
            // them when it is opened again.
            if (dialog->isVisible()) dialog->ComputeIfLive();
        };
        // With the dialog as context object, these connections end when it is destroyed, so follow
        // never uses a dangling pointer.
        QObject::connect(form.edtPattern, &QLineEdit::textChanged, dialog, follow);
        QObject::connect(form.edtText, &QPlainTextEdit::textChanged, dialog, follow);
        QObject::connect(form.pnlOptions->chkIgnoreCase, &QCheckBox::toggled, dialog, follow);
        QObject::connect(form.pnlOptions->chkMultiline, &QCheckBox::toggled, dialog, follow);
    }
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    dialog->ComputeIfLive();
    return dialog;
}
