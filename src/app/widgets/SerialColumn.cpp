#include "app/widgets/SerialColumn.h"

#include <QResizeEvent>

#include "app/widgets/ChannelGrid.h"
#include "app/widgets/GridColors.h"

namespace zm::app {

namespace {
// Room for a serial such as "TB127-000981".
constexpr int kSerialCharacters = 12;
}  // namespace

SerialColumn::SerialColumn(const ChannelGrid& grid, QWidget* parent)
    : QWidget(parent), grid_(grid), header_(new QLabel(kSerialCaption, this)) {
    setObjectName(QStringLiteral("SerialColumn"));
    // The gaps between the cells show as the grid's lines.
    setAutoFillBackground(true);
    QPalette lines = palette();
    lines.setColor(QPalette::Window, gridcolors::kGridLine);
    setPalette(lines);
    header_->setAlignment(Qt::AlignCenter);
    header_->setAutoFillBackground(true);
    QPalette fixed = header_->palette();
    fixed.setColor(QPalette::Window, gridcolors::kFixed);
    header_->setPalette(fixed);
    for (int channel = 0; channel < kChannelCount; ++channel) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("SerialEdit%1").arg(channel + 1));
        edit->setToolTip(QStringLiteral("Serial of the module on channel %1").arg(channel + 1));
        // Drawn as a cell of the grid: a frame would take the room of two
        // characters from a column that has little.
        edit->setFrame(false);
        edit->setTextMargins(1, 0, 1, 0);
        QFont font = edit->font();
        font.setPointSizeF(font.pointSizeF() - 1);
        edit->setFont(font);
        edits_[static_cast<std::size_t>(channel)] = edit;
        connect(edit, &QLineEdit::returnPressed, this, [this, channel] { moveOnFrom(channel); });
    }
}

std::array<std::optional<std::string>, kChannelCount> SerialColumn::serials() const {
    std::array<std::optional<std::string>, kChannelCount> out;
    for (std::size_t c = 0; c < out.size(); ++c) {
        const QString text = edits_[c]->text().trimmed();
        if (!text.isEmpty()) out[c] = text.toStdString();
    }
    return out;
}

void SerialColumn::clearSerials() {
    for (QLineEdit* edit : edits_) edit->clear();
}

void SerialColumn::setMasked(int channel, bool masked) { masked_[static_cast<std::size_t>(channel)] = masked; }

void SerialColumn::moveOnFrom(int channel) {
    for (int next = channel + 1; next < kChannelCount; ++next) {
        if (masked_[static_cast<std::size_t>(next)]) continue;
        QLineEdit* edit = edits_[static_cast<std::size_t>(next)];
        edit->setFocus(Qt::TabFocusReason);
        edit->selectAll();
        return;
    }
    // The last channel: the focus stays, so that a further scan cannot land
    // on a channel the operator did not mean.
}

int SerialColumn::linesHeight() const {
    // The last row and the line below it, as the grid draws them.
    const QRect last = grid_.cellRect(0, kChannelCount);
    return last.top() + last.height() + 1;
}

QSize SerialColumn::sizeHint() const {
    const int width = fontMetrics().horizontalAdvance(QLatin1Char('0')) * kSerialCharacters + 8;
    return {width, linesHeight()};
}

QSize SerialColumn::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(kSerialCaption) + 8, linesHeight()};
}

void SerialColumn::resizeEvent(QResizeEvent* event) {
    placeRows();
    QWidget::resizeEvent(event);
}

void SerialColumn::placeRows() {
    const auto rowRect = [this](int row) {
        const QRect cell = grid_.cellRect(0, row);
        return QRect(1, cell.top(), width() - 2, cell.height());
    };
    header_->setGeometry(rowRect(0));
    for (int channel = 0; channel < kChannelCount; ++channel)
        edits_[static_cast<std::size_t>(channel)]->setGeometry(rowRect(channel + 1));
}

}  // namespace zm::app
