#pragma once
// The GUI tests' hold on the print preview: the page it shows and the area
// that scrolls it, found once here by object name.
#include <QImage>

class QLabel;
class QScrollArea;

namespace zm::app {

class PrintPreviewWindow;

class PrintPreviewDriver {
public:
    explicit PrintPreviewDriver(const PrintPreviewWindow& preview);

    // The page as the window shows it now.
    QImage shownPage() const;
    QScrollArea* pageScroll() const { return scroll_; }

private:
    QLabel* image_;
    QScrollArea* scroll_;
};

}  // namespace zm::app
