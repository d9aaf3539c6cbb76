#include "app/run_options_panel.h"

#include <QVBoxLayout>

RunOptionsPanel::RunOptionsPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 4, 0, 0);
    layout->setSpacing(2);
    chkIgnoreCase = new QCheckBox(QStringLiteral("Ignorer la casse"), this);
    chkMultiline = new QCheckBox(QStringLiteral("Multiligne"), this);
    lblSummary = new QLabel(this);
    lblSummary->setWordWrap(
        true);  // the column is narrow: the count and the time may take two lines
    lblSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(chkIgnoreCase);
    layout->addWidget(chkMultiline);
    layout->addSpacing(4);
    layout->addWidget(lblSummary);
}

VBScriptRegex::TRegexOptions RunOptionsPanel::Options() const {
    using namespace VBScriptRegex;
    std::uint8_t bits = 0;
    if (chkIgnoreCase->isChecked()) bits |= 1u << roIgnoreCase;
    if (chkMultiline->isChecked()) bits |= 1u << roMultiline;
    return TRegexOptions::FromBits(bits);
}

TesterSettings::Options RunOptionsPanel::State() const {
    return {chkIgnoreCase->isChecked(), chkMultiline->isChecked()};
}

void RunOptionsPanel::SetState(const TesterSettings::Options& state) {
    chkIgnoreCase->setChecked(state.ignoreCase);
    chkMultiline->setChecked(state.multiline);
}
