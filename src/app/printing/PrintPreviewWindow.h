#pragma once
// The print preview: the printed history drawn page by page on an A4 sheet
// at the screen's resolution. Each press of the toolbar button draws the
// next page; the page's last row opens the next page again. The window
// opens, and shows each page, at the sheet's top left corner; before the
// first page the sheet is blank. Every row is drawn, marked and empty ones
// included; neither the comment nor the statistics are. The numbers run on from page to page; a row repeated at
// the top of a page, or a page drawn again, shows the numbers it had.
#include <QImage>
#include <QWidget>

#include "render/HistoryDocument.h"
#include "history/HistoryTable.h"

class QAction;
class QLabel;
class QScrollArea;

namespace zm::app {

inline constexpr const char* kPreviewCaption = "PreviewForm";
inline constexpr const char* kPreviewButtonCaption = "Button2";
inline constexpr const char* kPreviewButtonTip = "Next page";

class PrintPreviewWindow : public QWidget {
    Q_OBJECT
public:
    explicit PrintPreviewWindow(const HistoryTable& table, QWidget* parent = nullptr);

    QAction* nextPageAction() const { return next_; }

public slots:
    // The preview button: draws the page the state points at.
    void drawNextPage();
    // After a print the preview starts again at its first page.
    void restartPages();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void layoutPage();
    void showSheetFromTopLeft();

    const HistoryTable& table_;
    render::PrintState state_;
    // The printed count before the first row of the current page, so that
    // a page drawn again, and the row repeated at the top of the next page,
    // keep their numbers.
    int pageStartCount_ = 0;
    QImage page_;
    QScrollArea* scroll_ = nullptr;
    QLabel* image_ = nullptr;
    QAction* next_ = nullptr;
};

}  // namespace zm::app
