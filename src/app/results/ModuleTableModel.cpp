/*
 * A table model for the Results window. keys_ gives the row count, while row contents are loaded
 * lazily in pages of kPageRows from the results database. When data() meets a row that is not
 * loaded, it shows a placeholder and requests that row's page once, with pending_ tracking pages
 * in flight. pageArrived stores the page, evicts the oldest pages beyond kKeptPages and signals
 * the views. Each setKeys raises generation_, so pages still on their way for an earlier key list
 * are dropped when they arrive.
 */
#include "app/results/ModuleTableModel.h"

#include <QBrush>
#include <QColor>

namespace zm::app {

namespace {

// The display order, which indexes kCaptions; it differs from the export order, since Run is last
// here.
enum Column { Started, Bench, Type, Batch, Channel, Serial, R, Z, DTmax, Tau, Verdict, Run, ColumnCount };

const char* const kCaptions[ColumnCount] = {"Started (UTC)", "Bench", "Type", "Batch", "Channel", "Serial",
                                            "R",             "Z",     "dTmax", "Tau",  "Verdict", "Run"};

}  // namespace

ModuleTableModel::ModuleTableModel(ResultsDatabase& database, NumberFormat numberFormat, QObject* parent)
    : QAbstractTableModel(parent), database_(database), numberFormat_(numberFormat) {}

void ModuleTableModel::setKeys(std::vector<ModuleKey> keys, std::vector<ModuleListing> firstPage) {
    beginResetModel();
    // Raising the generation makes any page still in flight for the old keys be ignored in
    // pageArrived.
    ++generation_;
    keys_ = std::move(keys);
    pages_.clear();
    pageOrder_.clear();
    pending_.clear();
    // A first page handed in with the keys is shown at once, without a request.
    if (!firstPage.empty()) {
        pages_[0] = std::move(firstPage);
        pageOrder_.push_back(0);
    }
    endResetModel();
}

const ModuleListing* ModuleTableModel::moduleAt(int row) const {
    if (row < 0 || row >= rowCount()) return nullptr;
    // Row r is in page r / kPageRows at slot r % kPageRows; for example, row 2·kPageRows+5 is slot
    // 5 of page 2. Null when that page is not loaded or came back shorter.
    const auto page = pages_.find(row / kPageRows);
    if (page == pages_.end()) return nullptr;
    const std::size_t at = static_cast<std::size_t>(row % kPageRows);
    return at < page->second.size() ? &page->second[at] : nullptr;
}

int ModuleTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(keys_.size());
}

int ModuleTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : ColumnCount; }

QVariant ModuleTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Vertical header numbers are 1-based.
    if (orientation == Qt::Vertical) return section + 1;
    return section >= 0 && section < ColumnCount ? QString::fromLatin1(kCaptions[section]) : QVariant();
}

QVariant ModuleTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const ModuleListing* m = moduleAt(index.row());
    if (!m) {
        // An ellipsis appears only in the first column while the page loads.
        if (!pending_.count(index.row() / kPageRows)) requestPage(index.row() / kPageRows);
        return role == Qt::DisplayRole && index.column() == 0 ? QVariant(QStringLiteral("…")) : QVariant();
    }
    switch (role) {
    case Qt::DisplayRole: return text(*m, index.column());
    case Qt::ForegroundRole:
        // Only failed modules are painted red; passed modules and those without a verdict keep the
        // default colour.
        if (m->passed && !*m->passed) return QBrush(QColor(190, 20, 20));
        return {};
    case Qt::TextAlignmentRole:
        // Right-aligns Channel, R, Z, dTmax and Tau.
        if (index.column() >= Channel && index.column() <= Tau && index.column() != Serial)
            return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    default: return {};
    }
}

QString ModuleTableModel::text(const ModuleListing& m, int column) const {
    // Absent figures stay empty; the others go through formatFixed with the given precision and
    // decimals in the model's number format.
    auto figure = [&](const OptionalNumber& v, int precision, int decimals) {
        return v ? QString::fromStdString(formatFixed(*v, precision, decimals, numberFormat_)) : QString();
    };
    auto optional = [](const std::optional<std::string>& s) { return s ? QString::fromStdString(*s) : QString(); };
    switch (column) {
    case Started: {
        // Shown as a reader writes a time; kept in ISO 8601 in the database.
        QString t = QString::fromStdString(m.startedUtc);
        // Only the 20-character form, with T at index 10 and a trailing Z, is rewritten as the
        // date, a space and the eight-character time; any other form is shown as stored.
        if (t.size() == 20 && t[10] == QLatin1Char('T') && t.endsWith(QLatin1Char('Z'))) t = t.left(10) + QLatin1Char(' ') + t.mid(11, 8);
        return t;
    }
    case Bench: return QString::fromStdString(m.host);
    case Type: return QString::fromStdString(m.coolerType);
    case Batch: return optional(m.batch);
    case Channel: return QString::number(m.channel);
    case Serial: return optional(m.serial);
    case R: return figure(m.resistance, 4, 3);
    case Z: return figure(m.figureOfMerit, 3, 2);
    case DTmax: return figure(m.deltaTMax, 3, 2);
    case Tau: return figure(m.timeConstant, 3, 2);
    // Failures are shown as "FAIL" here, whereas the exports write "fail".
    case Verdict: return m.passed ? QString::fromLatin1(*m.passed ? "pass" : "FAIL") : QString();
    case Run: return QString::fromStdString(m.runId);
    default: return {};
    }
}

void ModuleTableModel::requestPage(int page) const {
    pending_.insert(page);
    const std::size_t first = static_cast<std::size_t>(page) * kPageRows;
    // The key slice is clipped at the end of keys_, so the last page may be short.
    const std::size_t last = std::min(keys_.size(), first + kPageRows);
    std::vector<ModuleKey> keys(keys_.begin() + static_cast<std::ptrdiff_t>(first),
                                keys_.begin() + static_cast<std::ptrdiff_t>(last));
    // requestPage is called from the const data(), so the model is cast back to non-const for the
    // callback.
    auto* self = const_cast<ModuleTableModel*>(this);
    // Captured now, so pageArrived can tell whether the keys have been replaced in the meantime.
    const unsigned generation = generation_;
    // Before any search, chart or statistics waiting: these rows are on screen.
    database_.postFirst([self, generation, page, keys = std::move(keys)](ResultsStore* store, const std::string& openError) {
        // When the store could not be opened, its open error is reported through readFailed.
        if (!store) {
            ResultsDatabase::deliver(self, [self, openError] { emit self->readFailed(QString::fromStdString(openError)); });
            return;
        }
        auto rows = store->modulesWithKeys(keys);
        if (!rows) {
            ResultsDatabase::deliver(self, [self, why = rows.error()] { emit self->readFailed(QString::fromStdString(why)); });
            return;
        }
        ResultsDatabase::deliver(self, [self, generation, page, rows = std::move(rows).value()]() mutable {
            self->pageArrived(generation, page, std::move(rows));
        });
    });
}

void ModuleTableModel::pageArrived(unsigned generation, int page, std::vector<ModuleListing> rows) {
    // A page for an older key list is dropped; setKeys has already cleared the pending set.
    if (generation != generation_) return;
    pending_.erase(page);
    pages_[page] = std::move(rows);
    pageOrder_.push_back(page);
    // Pages are evicted in order of arrival, not of use; an evicted page is requested again when a
    // view next asks for its rows.
    while (pageOrder_.size() > kKeptPages) {
        pages_.erase(pageOrder_.front());
        pageOrder_.pop_front();
    }
    const int first = page * kPageRows;
    const int last = std::min(rowCount(), first + kPageRows) - 1;
    // Every column of the page's rows is marked changed, so views replace their placeholders.
    if (last >= first) emit dataChanged(index(first, 0), index(last, ColumnCount - 1));
}

}  // namespace zm::app
