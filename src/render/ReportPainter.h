#pragma once
// Draws the report page with QPainter, on a printer, a PDF writer, an image
// or a widget alike.
#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>

#include "render/ReportPage.h"

class QPainter;

namespace zm::render {

// The page's size in its own units, tenths of a millimetre of A4 portrait.
inline constexpr double kPageWidth = 2100.0;
inline constexpr double kPageHeight = 2970.0;

// The colour of a channel's series (channel 1 to 10), the same in every chart.
QColor channelColour(int channel);

// Draws the page scaled into `target` (device coordinates of the painter),
// keeping its proportions and centring it. The painter's state is restored.
void paintReportPage(QPainter& painter, const QRectF& target, const ReportPage& page);

// The page as an image of `size` pixels on a white background.
QImage renderReportImage(const ReportPage& page, const QSize& size);

}  // namespace zm::render
