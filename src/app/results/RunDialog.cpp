/*
 * Shows one stored run in a dialog. showRun keeps a copy of the run, writes its settings as an
 * HTML table into a rich-text label, and fills a table widget with one row per module in the
 * column order of kModuleColumns. Every text taken from the run is HTML-escaped before it enters
 * the label, and missing numbers or verdicts show as "-". Each call rebuilds both parts, so the
 * same dialog serves one run after another.
 */
#include "app/results/RunDialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace zm::app {

namespace {

// This order must match the order of the cells built in showRun: 17 columns in all.
const QStringList kModuleColumns = {"Channel", "Serial", "Valid", "R", "R ref", "dTmax -", "dTmax +", "dTmax",
                                    "Z -",     "Z +",    "Z",     "Tau -", "Tau +", "Tau",    "Verdict", "Polarity", "K"};

// Escapes HTML special characters so that run text shows literally in the rich-text label instead
// of being read as markup.
QString plain(const std::string& s) { return QString::fromStdString(s).toHtmlEscaped(); }

}  // namespace

RunDialog::RunDialog(NumberFormat numberFormat, QWidget* parent)
    : QDialog(parent), numberFormat_(numberFormat), settings_(new QLabel(this)), modules_(new QTableWidget(this)) {
    setWindowTitle(QStringLiteral("Run"));
    settings_->setObjectName(QStringLiteral("runSettings"));
    modules_->setObjectName(QStringLiteral("runModules"));
    // Rich text is needed for the table markup that showRun builds.
    settings_->setTextFormat(Qt::RichText);
    settings_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    modules_->setColumnCount(static_cast<int>(kModuleColumns.size()));
    modules_->setHorizontalHeaderLabels(kModuleColumns);
    modules_->verticalHeader()->hide();
    modules_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(settings_);
    layout->addWidget(modules_, 1);
    resize(980, 520);
}

void RunDialog::showRun(const StoredRun& run) {
    run_ = run;
    // A missing number gives "-"; any other value goes through formatFixed with the given
    // precision and decimals and the dialog's number format.
    auto n = [&](const OptionalNumber& v, int precision, int decimals) {
        return v ? QString::fromStdString(formatFixed(*v, precision, decimals, numberFormat_)) : QStringLiteral("-");
    };
    QString limits;
    // Limits are joined as "quantity lower .. upper" with commas between them. With no limits the
    // text stays empty, and the row shows "none".
    for (const LimitInForce& l : run.limits)
        limits += (limits.isEmpty() ? QString() : QStringLiteral(", ")) + plain(l.quantity) + QLatin1Char(' ') + n(l.lower, 4, 3) +
                  QStringLiteral(" .. ") + n(l.upper, 4, 3);
    auto row = [](const QString& caption, const QString& value) {
        return QStringLiteral("<tr><td><b>%1</b></td><td>%2</td></tr>").arg(caption, value);
    };
    QString html = QStringLiteral("<table cellspacing=2>");
    html += row(QStringLiteral("Run"), plain(run.id) + (run.imported ? QStringLiteral(" (imported)") : QString()));
    html += row(QStringLiteral("Started / ended (UTC)"), plain(run.startedUtc) + QStringLiteral(" / ") + plain(run.endedUtc));
    html += row(QStringLiteral("Bench / instrument"), plain(run.host) + QStringLiteral(" / ") + plain(run.instrument));
    html += row(QStringLiteral("Program / operator"), plain(run.programVersion) + QStringLiteral(" / ") + plain(run.operatorName));
    html += row(QStringLiteral("Type / batch"), plain(run.coolerType.empty() ? "-" : run.coolerType) + QStringLiteral(" / ") +
                                                    plain(run.batch.value_or("-")));
    html += row(QStringLiteral("Type record"), plain(run.coolerRecord.empty() ? "-" : run.coolerRecord));
    html += row(QStringLiteral("Mode / tool"), plain(run.mode) + QStringLiteral(" / ") + plain(run.tool));
    // These three values are inserted with arg, not through formatFixed and the number format.
    html += row(QStringLiteral("Current / time / step"), QStringLiteral("%1 mA / %2 s / %3 ms")
                                                             .arg(run.currentMilliamperes)
                                                             .arg(run.measuringTimeSeconds)
                                                             .arg(run.timeStepMilliseconds));
    html += row(QStringLiteral("Tref / ambient"),
                n(run.referenceTemperature, 3, 1) + QStringLiteral(" °C / ") + n(run.ambientTemperature, 3, 1) + QStringLiteral(" °C"));
    html += row(QStringLiteral("Correction"), plain(run.correctionMode) + QLatin1Char(' ') + n(run.correctionCoefficient, 5, 5));
    // The set-point row appears only when the run has a set point.
    if (run.setPoint)
        html += row(QStringLiteral("Set point / sweep"), n(run.setPoint, 3, 2) + QStringLiteral(" °C / ") + plain(run.sweepId.value_or("-")));
    html += row(QStringLiteral("Limits"), limits.isEmpty() ? QStringLiteral("none") : limits);
    // The end text is followed by the end state in parentheses.
    html += row(QStringLiteral("End"), plain(run.endText) + QStringLiteral(" (%1)").arg(run.endState));
    html += QStringLiteral("</table>");
    settings_->setText(html);

    // Setting the row count first sizes the table for this run. Each cell then gets a new item,
    // which replaces any item left from an earlier run.
    modules_->setRowCount(static_cast<int>(run.modules.size()));
    for (int r = 0; r < static_cast<int>(run.modules.size()); ++r) {
        const StoredModule& m = run.modules[static_cast<std::size_t>(r)];
        // An unknown verdict or polarity shows "-", and a failed verdict is written "FAIL" in
        // capitals.
        auto verdict = [](const std::optional<bool>& v, const char* yes, const char* no) {
            return v ? QString::fromLatin1(*v ? yes : no) : QStringLiteral("-");
        };
        const QStringList cells = {QString::number(m.channel), QString::fromStdString(m.serial.value_or("")),
                                   m.valid ? QStringLiteral("yes") : QStringLiteral("no"), n(m.resistanceMeasured, 4, 3),
                                   n(m.resistanceAtReference, 4, 3), n(m.deltaTMax.minus, 3, 2), n(m.deltaTMax.plus, 3, 2),
                                   n(m.deltaTMax.mean, 3, 2), n(m.figureOfMerit.minus, 3, 2), n(m.figureOfMerit.plus, 3, 2),
                                   n(m.figureOfMerit.mean, 3, 2), n(m.timeConstant.minus, 3, 2), n(m.timeConstant.plus, 3, 2),
                                   n(m.timeConstant.mean, 3, 2), verdict(m.passed, "pass", "FAIL"),
                                   verdict(m.polarityCorrect, "correct", "reversed"), n(m.correctionCoefficient, 5, 5)};
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) modules_->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    modules_->resizeColumnsToContents();
    // The title names the run by its UTC start time.
    setWindowTitle(QStringLiteral("Run ") + QString::fromStdString(run.startedUtc));
}

}  // namespace zm::app
