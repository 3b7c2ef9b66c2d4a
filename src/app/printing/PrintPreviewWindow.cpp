/*
 * Draws the history table one page at a time onto an A4 QImage, which is shown in a QLabel inside
 * a scroll area. The render::PrintState member carries the resolution, the base cell size, the
 * page number, the first row, the printed count and the pen position from one drawNextPage call to
 * the next. HistoryRowPainter reads that state and advances it as it draws rows. The constructor
 * must set the resolution and lay out the sheet before it measures the font, because the
 * measurement uses the sheet's dots per metre. restartPages only resets the counters, so the next
 * press draws page 1.
 */
#include "app/printing/PrintPreviewWindow.h"

#include <QAction>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

namespace zm::app {

namespace {

// Sheet size in millimetres; layoutPage converts it to pixels at the state's X and Y resolution.
constexpr double kA4WidthMm = 210;
constexpr double kA4HeightMm = 297;
constexpr int kImageTopGap = 5;
// Pixel positions on the sheet: every page starts at this top and left, and a page is full once
// the pen passes the sheet height minus the end gap.
constexpr int kPageTop = 100;
constexpr int kPageLeft = 10;
constexpr int kPageEndGap = 10;
// Turns dots per inch into the dots per metre that QImage stores.
constexpr double kInchesPerMetre = 39.37007874;

}  // namespace

PrintPreviewWindow::PrintPreviewWindow(const HistoryTable& table, QWidget* parent)
    : QWidget(parent, Qt::Window), table_(table) {
    setObjectName(QStringLiteral("PrintPreviewWindow"));
    setWindowTitle(QString::fromLatin1(kPreviewCaption));
    setWindowState(Qt::WindowMaximized);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("ToolBar1"));
    next_ = toolbar->addAction(QString::fromLatin1(kPreviewButtonCaption));
    next_->setObjectName(QStringLiteral("Button2"));
    next_->setToolTip(QString::fromLatin1(kPreviewButtonTip));
    column->addWidget(toolbar);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("PageScroll"));
    scroll_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll_->setWidgetResizable(false);
    image_ = new QLabel;
    image_->setObjectName(QStringLiteral("PageImage"));
    image_->setContentsMargins(0, kImageTopGap, 0, 0);
    scroll_->setWidget(image_);
    column->addWidget(scroll_, 1);

    // Screen logical DPI is used as the print resolution, so the preview sheet has the screen's
    // pixel size for A4.
    state_.resolutionX = logicalDpiX();
    state_.resolutionY = logicalDpiY();
    layoutPage();
    // The blank sheet is there before the first page is drawn on it.
    image_->setPixmap(QPixmap::fromImage(page_));
    // Measured against page_ so the metrics follow the image's dots per metre from layoutPage; the
    // base cell is one 'N' wide and one line high.
    const QFontMetrics fm(render::printFont(), &page_);
    state_.cellWidthBase = fm.horizontalAdvance(QLatin1Char('N'));
    state_.cellHeightBase = fm.height();
    connect(next_, &QAction::triggered, this, &PrintPreviewWindow::drawNextPage);
}

// An A4 sheet at the state's resolution.
void PrintPreviewWindow::layoutPage() {
    const QSize size(render::millimetresToPixels(kA4WidthMm, state_.resolutionX),
                     render::millimetresToPixels(kA4HeightMm, state_.resolutionY));
    // The image is rebuilt only when its size changes; drawNextPage clears it to white on every
    // page anyway.
    if (page_.size() != size) {
        page_ = QImage(size, QImage::Format_RGB32);
        page_.setDotsPerMeterX(static_cast<int>(state_.resolutionX * kInchesPerMetre));
        page_.setDotsPerMeterY(static_cast<int>(state_.resolutionY * kInchesPerMetre));
        page_.fill(Qt::white);
    }
    // The label is taller than the sheet by the top margin, so the whole sheet stays visible below
    // the gap.
    image_->setFixedSize(size + QSize(0, kImageTopGap));
}

// A sheet is read from its top left corner: the window opens there, and
// each page drawn is shown from there, wherever the last one was scrolled.
void PrintPreviewWindow::showSheetFromTopLeft() {
    scroll_->horizontalScrollBar()->setValue(scroll_->horizontalScrollBar()->minimum());
    scroll_->verticalScrollBar()->setValue(scroll_->verticalScrollBar()->minimum());
}

void PrintPreviewWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    showSheetFromTopLeft();
}

void PrintPreviewWindow::restartPages() {
    state_.page = 1;
    state_.firstRow = 1;
    state_.printedCount = 0;
    pageStartCount_ = 0;
}

void PrintPreviewWindow::drawNextPage() {
    state_.y = kPageTop;
    state_.left = kPageLeft;
    layoutPage();
    // On page 1 the numbering and first row are reset, so drawing the first page again shows the
    // same numbers.
    if (state_.page == 1) {
        pageStartCount_ = 0;
        state_.firstRow = 1;
    }
    // Numbering restarts from the count saved when this page began, so a redraw of the same page
    // repeats its numbers.
    state_.printedCount = pageStartCount_;
    page_.fill(Qt::white);
    {
        QPainter painter(&page_);
        painter.setFont(render::printFont());
        painter.setBrush(Qt::white);
        painter.setPen(QPen(Qt::black, 0));
        render::HistoryRowPainter rows(painter, table_, state_);
        rows.drawHeaderRow();
        const int last = table_.rowCount() - 1;
        // Clamping to the last row means that if the table has shrunk, the last row is still
        // drawn.
        for (int r = std::min(state_.firstRow, last); r <= last; ++r) {
            rows.printRow(r);
            // After the last row, page and firstRow stay as they are, so the next press draws this
            // page again.
            if (r == last) break;
            // The row that crossed the limit becomes the first row of the next page and is drawn
            // again there. If printedCount is 37 after a non-header row, the next page starts from
            // 36, so that row is numbered 37 again.
            if (state_.y > page_.height() - kPageEndGap) {
                ++state_.page;
                state_.firstRow = r;
                pageStartCount_ = state_.printedCount - (table_.row(r).isHeader() ? 0 : 1);
                setWindowTitle(QString::number(state_.page));
                break;
            }
        }
    }
    // The pixmap is taken after the painter's scope has closed, so all the painting is in the
    // image.
    image_->setPixmap(QPixmap::fromImage(page_));
    showSheetFromTopLeft();
}

}  // namespace zm::app
