/*
 * Builds the Results window and runs its queries. search() reads the filter fields, checks the two
 * date fields, stamps the search with a new number and posts the key query to the table's
 * database. When that answer arrives on the user-interface thread, the model gets the keys and
 * first page, and loadTrend() and loadStatistics() post their queries to the second database.
 * Every job is posted through postJob and answers through deliverAnswer, which together keep
 * jobsOnTheirWay_ counted. Answers compare their number with searchNumber_ and drop themselves
 * once a newer search has started; the worker threads read latestSearch_ to skip the work of an
 * older search.
 */
#include "app/results/ResultsWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "app/results/ModuleExport.h"
#include "app/results/ModuleTableModel.h"
#include "app/results/RunDialog.h"
#include "app/results/StatisticsText.h"
#include "app/results/TrendChart.h"
#include "results/ResultsQueries.h"
#include "results/ResultsStatistics.h"

namespace zm::app {

namespace {

// Rows an export reads at a time.
constexpr std::size_t kExportPageRows = 5000;

// A date ("2026-12-13") or a UTC time ("2026-12-13T15:20:28Z"), as the
// filter takes them; empty text does not filter.
bool isDateOrTime(const std::string& text) {
    // A 10-character text is taken as a date and checked as midnight UTC of that day: "2026-12-13"
    // is checked as "2026-12-13T00:00:00Z". A 20-character text must end in Z and parse as a whole
    // UTC time. Any other length fails.
    if (text.size() == 10) return utcSecondsOf(text + "T00:00:00Z").has_value();
    return text.size() == 20 && text.back() == 'Z' && utcSecondsOf(text).has_value();
}

// Surrounding spaces are trimmed, and a field that is blank or holds only spaces gives no value,
// so that part of the filter stays unset.
std::optional<std::string> fieldText(const QLineEdit* edit) {
    const QString text = edit->text().trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text.toStdString();
}

}  // namespace

ResultsWindow::ResultsWindow(const ResultsDatabase::Opener& open, NumberFormat numberFormat, QWidget* parent)
    : QWidget(parent, Qt::Window),
      numberFormat_(numberFormat),
      type_(new QLineEdit(this)),
      batch_(new QLineEdit(this)),
      serial_(new QLineEdit(this)),
      since_(new QLineEdit(this)),
      until_(new QLineEdit(this)),
      failedOnly_(new QCheckBox(QStringLiteral("Failed only"), this)),
      searchButton_(new QPushButton(QStringLiteral("Search"), this)),
      figure_(new QComboBox(this)),
      table_(new QTableView(this)),
      model_(nullptr),
      chart_(new TrendChart(numberFormat, this)),
      statistics_(new QPlainTextEdit(this)),
      status_(new QLabel(this)),
      runDialog_(new RunDialog(numberFormat, this)),
      database_(std::make_unique<ResultsDatabase>(open)),
      analysis_(std::make_unique<ResultsDatabase>(open)) {
    setWindowTitle(QStringLiteral("Results"));
    // The model is made here rather than in the initializer list because it takes *database_,
    // which is declared after model_ and so is set only after it.
    model_ = new ModuleTableModel(*database_, numberFormat_, this);
    // The parts by name, as whatever drives the window from outside finds them.
    type_->setObjectName(QStringLiteral("typeFilter"));
    batch_->setObjectName(QStringLiteral("batchFilter"));
    serial_->setObjectName(QStringLiteral("serialFilter"));
    since_->setObjectName(QStringLiteral("sinceFilter"));
    until_->setObjectName(QStringLiteral("untilFilter"));
    failedOnly_->setObjectName(QStringLiteral("failedOnly"));
    searchButton_->setObjectName(QStringLiteral("searchButton"));
    figure_->setObjectName(QStringLiteral("trendFigure"));
    table_->setObjectName(QStringLiteral("moduleTable"));
    chart_->setObjectName(QStringLiteral("trendChart"));
    statistics_->setObjectName(QStringLiteral("statisticsView"));
    status_->setObjectName(QStringLiteral("statusLine"));
    runDialog_->setObjectName(QStringLiteral("runDialog"));

    serial_->setPlaceholderText(QStringLiteral("exact, or prefix*"));
    since_->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    until_->setPlaceholderText(QStringLiteral("YYYY-MM-DD"));
    auto* filters = new QHBoxLayout;
    // Each field gets a caption and a minimum width that also serves as its stretch factor, and
    // pressing Return in it starts a search.
    auto field = [&](const char* caption, QLineEdit* edit, int width) {
        filters->addWidget(new QLabel(QString::fromLatin1(caption), this));
        edit->setMinimumWidth(width);
        filters->addWidget(edit, width);
        connect(edit, &QLineEdit::returnPressed, this, &ResultsWindow::search);
    };
    field("Type", type_, 140);
    field("Batch", batch_, 90);
    field("Serial", serial_, 110);
    field("Since", since_, 90);
    field("Until", until_, 90);
    filters->addWidget(failedOnly_);
    filters->addWidget(searchButton_);
    connect(searchButton_, &QPushButton::clicked, this, &ResultsWindow::search);
    // Toggling the checkbox searches at once, while the text fields wait for Return or the button.
    connect(failedOnly_, &QCheckBox::toggled, this, &ResultsWindow::search);

    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A fixed row height: the view never measures a million rows.
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    table_->horizontalHeader()->setStretchLastSection(true);
    table_->setColumnWidth(0, 140);
    // A double-click on a row whose page has not arrived does nothing, because openRunOfRow finds
    // no module for it.
    connect(table_, &QTableView::doubleClicked, this, [this](const QModelIndex& index) { openRunOfRow(index.row()); });
    connect(model_, &ModuleTableModel::readFailed, this, &ResultsWindow::showProblem);

    for (const char* quantity : {kQuantityR, kQuantityZ, kQuantityDeltaTMax, kQuantityTau})
        figure_->addItem(QString::fromLatin1(quantity));
    // Changing the figure reloads only the chart, using the filter and number of the last search.
    connect(figure_, &QComboBox::currentIndexChanged, this, [this] { loadTrend(); });
    statistics_->setReadOnly(true);
    statistics_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    statistics_->setLineWrapMode(QPlainTextEdit::NoWrap);

    auto* exportCsv = new QPushButton(QStringLiteral("Export CSV..."), this);
    auto* exportExcel = new QPushButton(QStringLiteral("Export Excel..."), this);
    connect(exportCsv, &QPushButton::clicked, this, [this] { chooseExportFile(ExportFormat::Csv); });
    connect(exportExcel, &QPushButton::clicked, this, [this] { chooseExportFile(ExportFormat::Excel); });

    auto* chartPane = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chartPane);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto* figureRow = new QHBoxLayout;
    figureRow->addWidget(new QLabel(QStringLiteral("Trend of"), this));
    figureRow->addWidget(figure_);
    figureRow->addStretch(1);
    chartLayout->addLayout(figureRow);
    chartLayout->addWidget(chart_, 1);
    auto* lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(chartPane);
    lower->addWidget(statistics_);
    lower->setStretchFactor(0, 3);
    lower->setStretchFactor(1, 2);
    lower->setSizes({700, 420});
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(table_);
    split->addWidget(lower);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(status_, 1);
    bottom->addWidget(exportCsv);
    bottom->addWidget(exportExcel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filters);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    resize(1200, 780);
}

ResultsWindow::~ResultsWindow() = default;

void ResultsWindow::showStatus(const QString& text) {
    status_->setStyleSheet(QString());
    status_->setText(text);
}

void ResultsWindow::showProblem(const QString& why) {
    status_->setStyleSheet(QStringLiteral("color: rgb(190, 20, 20)"));
    status_->setText(why);
}

// Each posted job counts up here and counts down only when its answer runs through deliverAnswer.
// Every path of a job must therefore end in exactly one deliverAnswer call, or the count never
// returns to zero.
void ResultsWindow::postJob(ResultsDatabase& database, ResultsDatabase::Job job) {
    ++jobsOnTheirWay_;
    database.post(std::move(job));
}

template <typename F>
void ResultsWindow::deliverAnswer(F answer) {
    // The decrement runs on the window's thread together with the answer, so jobsOnTheirWay_ is
    // touched only on that thread and needs no lock.
    ResultsDatabase::deliver(this, [this, answer = std::move(answer)]() mutable {
        --jobsOnTheirWay_;
        answer();
    });
}

void ResultsWindow::search() {
    ModuleFilter filter;
    filter.coolerType = fieldText(type_);
    filter.batch = fieldText(batch_);
    filter.serial = fieldText(serial_);
    filter.since = fieldText(since_);
    filter.until = fieldText(until_);
    filter.failedOnly = failedOnly_->isChecked();
    // Both date fields are checked before anything changes, so a bad date leaves the table, chart
    // and filter of the last search as they were.
    for (const auto& [caption, value] : {std::pair{"Since", filter.since}, std::pair{"Until", filter.until}}) {
        if (value && !isDateOrTime(*value)) {
            showProblem(QStringLiteral("%1: \"%2\" is no date (YYYY-MM-DD) or UTC time (YYYY-MM-DDTHH:MM:SSZ)")
                            .arg(QString::fromLatin1(caption), QString::fromStdString(*value)));
            return;
        }
    }
    filter_ = filter;
    // searchNumber_ is read only on this thread. latestSearch_ carries the same number to the
    // database threads, where analysis jobs compare against it before running their long queries.
    const unsigned number = ++searchNumber_;
    latestSearch_ = number;
    showStatus(QStringLiteral("Searching..."));
    // The table empties at once, so rows of the old search are not shown while the new keys are
    // read.
    model_->setKeys({});
    statistics_->clear();
    chart_->setMessage(QStringLiteral("Loading..."));

    postJob(*database_, [this, filter, number](ResultsStore* store, const std::string& openError) {
        if (!store) return deliverAnswer([this, openError] {
            showProblem(QString::fromStdString(openError));
            chart_->setMessage(QString::fromStdString(openError));
        });
        auto keys = store->moduleKeys(filter);
        // The first page comes with the keys: the first screen needs no
        // second trip to the database.
        Result<std::vector<ModuleListing>> firstPage = std::vector<ModuleListing>{};
        if (keys) {
            // The first page is read only when the keys were, and holds at most kPageRows
            // listings. For example, 37 keys give a first page of 37 listings, and 5000 keys give
            // the first 100.
            const std::size_t rows = std::min<std::size_t>(keys.value().size(), ModuleTableModel::kPageRows);
            firstPage = store->modulesWithKeys({keys.value().begin(), keys.value().begin() + static_cast<std::ptrdiff_t>(rows)});
        }
        deliverAnswer([this, number, keys = std::move(keys), firstPage = std::move(firstPage)]() mutable {
            // An answer from a search that has since been replaced is dropped, so a slow search
            // cannot overwrite the table of a newer one.
            if (number != searchNumber_) return;
            if (!keys) {
                chart_->setMessage(QString::fromStdString(keys.error()));
                return showProblem(QString::fromStdString(keys.error()));
            }
            const std::size_t count = keys.value().size();
            // A failed first-page read is not reported. The model gets the keys with no first
            // page, and the rows are read a page at a time like any other.
            model_->setKeys(std::move(keys).value(), firstPage ? std::move(firstPage).value() : std::vector<ModuleListing>{});
            showStatus(QStringLiteral("%1 %2").arg(count).arg(count == 1 ? QStringLiteral("module") : QStringLiteral("modules")));
            // The chart and the statistics read every filtered module: they
            // start once the first screen is there.
            loadTrend();
            loadStatistics();
        });
    });
}

void ResultsWindow::loadStatistics() {
    // The filter and number are copied now, so the job works on the search that was current when
    // it was posted.
    const ModuleFilter filter = filter_;
    const unsigned number = searchNumber_;
    postJob(*analysis_, [this, filter, number](ResultsStore* store, const std::string& openError) {
        if (!store) return deliverAnswer([this, openError] { statistics_->setPlainText(QString::fromStdString(openError)); });
        // A search made since has its own statistics coming: these would be
        // read for nothing.
        if (number != latestSearch_) return deliverAnswer([] {});
        auto groups = summarizeModules(*store, filter, StatisticsGroup::CoolerType);
        deliverAnswer([this, number, groups = std::move(groups)] {
            if (number != searchNumber_) return;
            statistics_->setPlainText(groups ? QString::fromStdString(statisticsText(groups.value(), numberFormat_))
                                             : QString::fromStdString(groups.error()));
        });
    });
}

void ResultsWindow::loadTrend() {
    const std::string quantity = figure_->currentText().toStdString();
    const ModuleFilter filter = filter_;
    const unsigned number = searchNumber_;
    chart_->setMessage(QStringLiteral("Loading..."));
    postJob(*analysis_, [this, filter, number, quantity](ResultsStore* store, const std::string& openError) {
        if (!store) return deliverAnswer([this, openError] { chart_->setMessage(QString::fromStdString(openError)); });
        // As with the statistics, a trend job of a replaced search skips its queries but still
        // answers, so the job count goes back down.
        if (number != latestSearch_) return deliverAnswer([] {});
        auto points = store->trendOf(filter, quantity);
        // Two sets of limits are enough to know that the runs differ.
        auto limits = store->distinctLimits(filter, quantity, 2);
        deliverAnswer([this, number, quantity, points = std::move(points), limits = std::move(limits)]() mutable {
            // The answer is also dropped when the figure has changed in the meantime, because a
            // later loadTrend for the new figure has been posted.
            if (number != searchNumber_ || quantity != figure_->currentText().toStdString()) return;
            if (!points) return chart_->setMessage(QString::fromStdString(points.error()));
            if (!limits) return chart_->setMessage(QString::fromStdString(limits.error()));
            chart_->setSeries(makeTrendSeries(quantity, std::move(points).value(), limits.value()));
        });
    });
}

void ResultsWindow::chooseExportFile(ExportFormat format) {
    const QString path = QFileDialog::getSaveFileName(
        this, format == ExportFormat::Csv ? QStringLiteral("Export CSV") : QStringLiteral("Export Excel"), QString(),
        format == ExportFormat::Csv ? QStringLiteral("CSV files (*.csv)") : QStringLiteral("Excel workbooks (*.xlsx)"));
    if (!path.isEmpty()) exportTo(path, format);
}

void ResultsWindow::exportTo(const QString& path, ExportFormat format) {
    // The keys are copied, so the export writes the rows of the search shown when it was asked
    // for, even if a new search starts while it runs.
    std::vector<ModuleKey> keys = model_->keys();
    showStatus(QStringLiteral("Writing %1...").arg(path));
    postJob(*analysis_, [this, keys = std::move(keys), file = path.toStdString(), format](ResultsStore* store,
                                                                             const std::string& openError) {
        // The outcome starts as the open failure and is replaced by the writer's outcome only when
        // a store was there.
        Outcome written = Outcome::failure(openError);
        if (store) {
            std::size_t next = 0;
            // Each call gives the next slice of at most kExportPageRows keys, read from the store,
            // and advances next. For example, 12000 keys give pages of 5000, 5000 and 2000, and
            // then an empty page.
            const ModulePages pages = [&]() -> Result<std::vector<ModuleListing>> {
                const std::size_t end = std::min(keys.size(), next + kExportPageRows);
                const std::vector<ModuleKey> page(keys.begin() + static_cast<std::ptrdiff_t>(next),
                                                  keys.begin() + static_cast<std::ptrdiff_t>(end));
                next = end;
                // Once every key is used, an empty page is returned without a query.
                if (page.empty()) return std::vector<ModuleListing>{};
                return store->modulesWithKeys(page);
            };
            written = format == ExportFormat::Csv ? writeModulesCsv(file, pages) : writeModulesWorkbook(file, pages);
        }
        // The count in the status line is the number of keys, not a number reported by the writer.
        deliverAnswer([this, written, file, count = keys.size()] {
            if (!written) return showProblem(QStringLiteral("The export failed: ") + QString::fromStdString(written.error()));
            showStatus(QStringLiteral("%1 modules written to %2").arg(count).arg(QString::fromStdString(file)));
        });
    });
}

void ResultsWindow::openRunOfRow(int row) {
    // Rows whose page is not loaded give null and are ignored.
    const ModuleListing* module = model_->moduleAt(row);
    if (!module) return;
    const std::string runId = module->runId;
    // Runs are read on the table's connection, so opening one does not queue behind trend,
    // statistics or export work.
    postJob(*database_, [this, runId](ResultsStore* store, const std::string& openError) {
        if (!store) return deliverAnswer([this, openError] { showProblem(QString::fromStdString(openError)); });
        auto run = store->findRun(runId);
        deliverAnswer([this, run = std::move(run), runId] {
            if (!run) return showProblem(QString::fromStdString(run.error()));
            // A read that succeeds but finds no run gives an empty value, which is told apart here
            // from a read error.
            if (!run.value()) return showProblem(QStringLiteral("The run %1 is no longer in the database").arg(QString::fromStdString(runId)));
            runDialog_->showRun(*run.value());
            runDialog_->show();
            runDialog_->raise();
        });
    });
}

}  // namespace zm::app
