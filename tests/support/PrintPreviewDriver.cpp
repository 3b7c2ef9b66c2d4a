/*
 * Gives tests the print preview's page label and scroll area, found once by object name.
 */
#include "support/PrintPreviewDriver.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>

#include "app/printing/PrintPreviewWindow.h"
#include "support/NamedChild.h"

namespace zm::app {

PrintPreviewDriver::PrintPreviewDriver(const PrintPreviewWindow& preview)
    : image_(namedChild<QLabel>(preview, "PageImage", "print preview")),
      scroll_(namedChild<QScrollArea>(preview, "PageScroll", "print preview")) {}

// Converts the label's current pixmap, so the result follows any re-rendering since the last call.
QImage PrintPreviewDriver::shownPage() const { return image_->pixmap().toImage(); }

}  // namespace zm::app
