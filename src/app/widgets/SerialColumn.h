#pragma once
// The serial of the module on each channel, in a column beside the channel
// grid, one edit level with each channel row. Typed by hand or by a barcode
// scanner, which types the code and Enter: Enter moves to the next channel
// that is not masked (no module was found there), so a tray of modules is
// scanned in one go. A serial is optional; spaces around it are dropped and
// an empty one is none.
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <array>
#include <optional>
#include <string>

#include "vocabulary/ChannelResult.h"

namespace zm::app {

class ChannelGrid;

inline const QString kSerialCaption = QStringLiteral("Serial");

class SerialColumn : public QWidget {
    Q_OBJECT
public:
    // Rows are placed level with the grid's rows.
    explicit SerialColumn(const ChannelGrid& grid, QWidget* parent = nullptr);

    QLineEdit* edit(int channel) const { return edits_[static_cast<std::size_t>(channel)]; }
    std::array<std::optional<std::string>, kChannelCount> serials() const;
    void clearSerials();
    // A masked channel is passed over by Enter (its edit still takes a
    // serial typed after a click).
    void setMasked(int channel, bool masked);
    bool masked(int channel) const { return masked_[static_cast<std::size_t>(channel)]; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void moveOnFrom(int channel);
    void placeRows();
    int linesHeight() const;

    const ChannelGrid& grid_;
    QLabel* header_;
    std::array<QLineEdit*, kChannelCount> edits_{};
    std::array<bool, kChannelCount> masked_{};
};

}  // namespace zm::app
