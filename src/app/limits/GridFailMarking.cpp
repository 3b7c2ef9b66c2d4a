/*
 * Builds the channel grid's fail-marking callback from the limits model. The model and grid are
 * captured by reference and must outlive the callback. The mask, limits and polarity setting are
 * read again on every call.
 */
#include "app/limits/GridFailMarking.h"

#include "limits/GridMarking.h"

namespace zm::app {

ChannelGrid::FailMarking limitsFailMarking(const limits::LimitsTabModel& model, const ChannelGrid& grid,
                                           std::function<bool()> polarityCheck, NumberFormat format) {
    return [&model, &grid, polarityCheck = std::move(polarityCheck), format](int column, int channel,
                                                                             const QString& text) {
        limits::MarkingState state;
        state.mask = grid.passFailMask();
        state.limits = &model.limits();
        // An empty polarityCheck function counts as off.
        state.polarityCheck = polarityCheck && polarityCheck();
        state.format = format;
        // The channel index is passed one higher than the grid's own index.
        return limits::cellMarked(column, channel + 1, text.toStdString(), state);
    };
}

}  // namespace zm::app
