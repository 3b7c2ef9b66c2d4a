#include "support/PrintPreviewDriver.h"

#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <stdexcept>
#include <string>

#include "app/printing/PrintPreviewWindow.h"

namespace zm::app {

namespace {

template <typename T>
T* child(const PrintPreviewWindow& preview, const char* name) {
    T* found = preview.findChild<T*>(QString::fromLatin1(name));
    // A test that cannot find what it drives is wrong, not failing.
    if (!found) throw std::logic_error(std::string("print preview has no ") + name);
    return found;
}

}  // namespace

PrintPreviewDriver::PrintPreviewDriver(const PrintPreviewWindow& preview)
    : image_(child<QLabel>(preview, "PageImage")), scroll_(child<QScrollArea>(preview, "PageScroll")) {}

QImage PrintPreviewDriver::shownPage() const { return image_->pixmap().toImage(); }

}  // namespace zm::app
