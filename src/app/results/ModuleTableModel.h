#pragma once
// The Results window's table: a virtual model over the keys of the
// filtered modules. Only the keys are held (8 bytes a module); the rows
// are read from the database a page at a time when the view first shows
// them, and a few pages are kept. A row whose page is on its way shows "…"
// and fills in when the page arrives.
#include <deque>
#include <map>
#include <set>
#include <vector>

#include <QAbstractTableModel>

#include "app/results/ResultsDatabase.h"
#include "common/NumberFormat.h"

namespace zm::app {

class ModuleTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kPageRows = 100;
    static constexpr std::size_t kKeptPages = 40;

    ModuleTableModel(ResultsDatabase& database, NumberFormat numberFormat, QObject* parent = nullptr);

    // The rows of a new search, with the modules of its first page when they
    // were read with the keys; pages of the old search still on their way
    // are dropped.
    void setKeys(std::vector<ModuleKey> keys, std::vector<ModuleListing> firstPage = {});
    const std::vector<ModuleKey>& keys() const { return keys_; }

    // The row's module when its page is here, else null.
    const ModuleListing* moduleAt(int row) const;
    // Pages asked of the database and not yet answered.
    int pagesOnTheirWay() const { return static_cast<int>(pending_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

signals:
    // A page could not be read: the database's reason.
    void readFailed(const QString& why);

private:
    void requestPage(int page) const;
    void pageArrived(unsigned generation, int page, std::vector<ModuleListing> rows);
    QString text(const ModuleListing& m, int column) const;

    ResultsDatabase& database_;
    NumberFormat numberFormat_;
    std::vector<ModuleKey> keys_;
    unsigned generation_ = 0;
    // Asked for from data(), which is const: the cache is not the model's state.
    mutable std::map<int, std::vector<ModuleListing>> pages_;
    mutable std::deque<int> pageOrder_;  // oldest first, for dropping
    mutable std::set<int> pending_;
};

}  // namespace zm::app
