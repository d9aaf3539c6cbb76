#include "app/run_options_panel.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The caption of a switch, wrapped inside the narrow button column (a check box's own text
// cannot wrap); clicking it toggles the switch, as clicking a check box's text does.
class SwitchCaption : public QLabel {
  public:
    SwitchCaption(const QString& text, QCheckBox* box, QWidget* parent)
        : QLabel(text, parent), box_(box) {
        setWordWrap(true);
        setBuddy(box);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        box_->toggle();
        box_->setFocus(Qt::MouseFocusReason);
        event->accept();
    }

  private:
    QCheckBox* box_;
};

// The count line: three lines high when there is room, yet it is the first to give up height
// when the result band is at its smallest, so that the switches above it stay whole. Its height
// does not follow its width (which would make it fixed in the column's layout).
class SummaryLabel : public QLabel {
  public:
    explicit SummaryLabel(QWidget* parent) : QLabel(parent) {}
    bool hasHeightForWidth() const override { return false; }
    QSize sizeHint() const override {
        const int lines = 3 * QFontMetrics(font()).lineSpacing();
        return {QLabel::sizeHint().width(), std::max(lines, QLabel::heightForWidth(width()))};
    }
    QSize minimumSizeHint() const override { return {QLabel::minimumSizeHint().width(), 0}; }
};

// A gap of `height` that shrinks to nothing when the column is short of room.
QSpacerItem* Gap(int height) {
    return new QSpacerItem(0, height, QSizePolicy::Minimum, QSizePolicy::Preferred);
}

QCheckBox* AddSwitch(QVBoxLayout* layout, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(parent);
    box->setAccessibleName(caption);
    auto* row = new QHBoxLayout;
    row->setSpacing(3);
    row->addWidget(box, 0, Qt::AlignTop);
    row->addWidget(new SwitchCaption(caption, box, parent), 1);
    layout->addLayout(row);
    return box;
}

}  // namespace

RunOptionsPanel::RunOptionsPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 0, 0, 0);
    layout->setSpacing(2);
    layout->addSpacerItem(Gap(4));
    chkIgnoreCase = AddSwitch(layout, QStringLiteral("Ignorer la casse"), this);
    chkMultiline = AddSwitch(layout, QStringLiteral("Multiligne"), this);
    // The column is narrow: the count and the time take up to three short lines, in a slightly
    // smaller type so that "correspondances" fits the column's width.
    lblSummary = new SummaryLabel(this);
    QFont small = lblSummary->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    lblSummary->setFont(small);
    lblSummary->setWordWrap(true);
    lblSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblSummary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addSpacerItem(Gap(4));
    layout->addWidget(lblSummary);
    btnStop = new QPushButton(QStringLiteral("Arrêter"), this);
    btnStop->setAutoDefault(false);
    btnStop->setFocusPolicy(Qt::NoFocus);  // never takes the focus from the field typed in
    btnStop->hide();
    layout->addWidget(btnStop);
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
