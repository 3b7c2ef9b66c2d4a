#pragma once
// Colours of the channel grid.
#include <QColor>

namespace zm::app::gridcolors {

inline const QColor kFixed{244, 244, 240};
inline const QColor kSelected{0, 255, 0};
inline const QColor kError{240, 139, 134};
inline const QColor kOddRow{255, 255, 255};
inline const QColor kEvenRow{200, 200, 200};
// A failing cell of a failed channel uses the error colour too.
inline const QColor kFailedCell = kError;
inline const QColor kGridLine{160, 160, 160};
// The corner mark of a cell with a note.
inline const QColor kNoteMark{230, 120, 0};

}  // namespace zm::app::gridcolors
