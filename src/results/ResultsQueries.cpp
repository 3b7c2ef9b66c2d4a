#include "results/ResultsQueries.h"

namespace zm {

namespace {

// Appends the filter's conditions to a query over module m joined to run r.
void appendFilter(const ModuleFilter& filter, QueryText& query) {
    auto where = [&](const char* condition, std::string value) {
        query.sql += condition;
        query.values.push_back(std::move(value));
    };
    if (filter.coolerType) where(" AND r.cooler_type = ?", *filter.coolerType);
    if (filter.batch) where(" AND r.batch = ?", *filter.batch);
    if (filter.host) where(" AND r.host = ?", *filter.host);
    if (filter.since) where(" AND r.started_utc >= ?", *filter.since);
    // A date alone takes in its whole day: "~" sorts after "T23:59:59Z".
    if (filter.until) where(" AND r.started_utc <= ?", filter.until->size() == 10 ? *filter.until + "~" : *filter.until);
    if (filter.serial) {
        const std::string& serial = *filter.serial;
        if (!serial.empty() && serial.back() == '*') {
            // A range rather than LIKE: no wildcard in a serial can widen it,
            // and the serial index answers it.
            const std::string prefix = serial.substr(0, serial.size() - 1);
            where(" AND m.serial >= ?", prefix);
            if (const auto end = prefixEnd(prefix)) where(" AND m.serial < ?", *end);
            else query.sql += " AND m.serial IS NOT NULL";
        } else {
            where(" AND m.serial = ?", serial);
        }
    }
    if (filter.failedOnly) query.sql += " AND m.passed = 0";
}

// The figures summed up, as run_figures names them, and the module column
// each is taken from; the quantities as limits name them.
struct FigureColumns {
    const char* summary;
    const char* module;
    const char* quantity;
};
constexpr FigureColumns kFigures[] = {{"r", "r_reference", kQuantityR},
                                      {"dtmax", "dtmax_mean", kQuantityDeltaTMax},
                                      {"z", "z_mean", kQuantityZ},
                                      {"tau", "tau_mean", kQuantityTau}};

std::string groupColumn(StatisticsGroup by) {
    return by == StatisticsGroup::CoolerType ? "r.cooler_type" : "COALESCE(r.batch, '')";
}

// A filter on modules rather than runs needs the module rows themselves.
bool filtersModules(const ModuleFilter& filter) {
    return filter.serial || filter.failedOnly || filter.limit;
}

// The parts summed up: one row per run from run_figures, or one row per
// module (a part of one module with no spread) when the filter picks
// modules.
void appendParts(const ModuleFilter& filter, StatisticsGroup by, QueryText& query) {
    query.sql += "SELECT " + groupColumn(by) + " AS grp, ";
    if (!filtersModules(filter)) {
        query.sql += "f.run_id AS run_id, f.modules, f.judged, f.passed";
        for (const FigureColumns& f : kFigures)
            for (const char* part : {"_count", "_mean", "_squares", "_min", "_max"})
                query.sql += std::string(", f.") + f.summary + part;
        query.sql += " FROM run_figures f JOIN run r ON r.id = f.run_id WHERE TRUE";
        appendFilter(filter, query);
        return;
    }
    query.sql += "m.run_id AS run_id, 1 AS modules, CASE WHEN m.passed IS NULL THEN 0 ELSE 1 END AS judged, "
                 "CASE WHEN m.passed = 1 THEN 1 ELSE 0 END AS passed";
    for (const FigureColumns& f : kFigures) {
        const std::string v = std::string("m.") + f.module, name = f.summary;
        query.sql += ", CASE WHEN " + v + " IS NULL THEN 0 ELSE 1 END AS " + name + "_count, " + v + " AS " + name +
                     "_mean, CASE WHEN " + v + " IS NULL THEN NULL ELSE 0.0 END AS " + name + "_squares, " + v + " AS " +
                     name + "_min, " + v + " AS " + name + "_max";
    }
    query.sql += " FROM module m JOIN run r ON r.id = m.run_id WHERE TRUE";
    appendFilter(filter, query);
    if (filter.limit) {
        query.sql += " ORDER BY r.started_utc DESC, r.id DESC, m.channel LIMIT " + std::to_string(*filter.limit);
    }
}

}  // namespace

std::string runFiguresInsertSql(const std::string& runCondition) {
    std::string sql = "INSERT INTO run_figures (run_id, modules, judged, passed";
    for (const FigureColumns& f : kFigures)
        for (const char* part : {"_count", "_mean", "_squares", "_min", "_max"}) sql += std::string(", ") + f.summary + part;
    sql += ") SELECT m.run_id, COUNT(*), SUM(CASE WHEN m.passed IS NULL THEN 0 ELSE 1 END), "
           "SUM(CASE WHEN m.passed = 1 THEN 1 ELSE 0 END)";
    // Two passes over the run's modules: the mean first, then the squares
    // of the deviations from it.
    for (const FigureColumns& f : kFigures) {
        const std::string v = std::string("m.") + f.module, centre = std::string("a.") + f.summary;
        sql += ", COUNT(" + v + "), AVG(" + v + "), SUM((" + v + " - " + centre + ") * (" + v + " - " + centre + ")), MIN(" +
               v + "), MAX(" + v + ")";
    }
    sql += " FROM module m JOIN (SELECT run_id";
    for (const FigureColumns& f : kFigures) sql += std::string(", AVG(") + f.module + ") AS " + f.summary;
    sql += " FROM module WHERE " + runCondition + " GROUP BY run_id) a ON a.run_id = m.run_id GROUP BY m.run_id";
    return sql;
}

QueryText moduleAggregatesQuery(const ModuleFilter& filter, StatisticsGroup by) {
    QueryText query;
    query.sql = "WITH parts AS (";
    appendParts(filter, by, query);
    query.sql += "), centre AS (SELECT grp";
    for (const FigureColumns& f : kFigures)
        query.sql += std::string(", SUM(") + f.summary + "_count * " + f.summary + "_mean) / NULLIF(SUM(" + f.summary +
                     "_count), 0) AS " + f.summary;
    query.sql += " FROM parts GROUP BY grp), lim AS (SELECT run_id";
    // One row of limits per run; a quantity's limit is the one stored for it.
    for (const FigureColumns& f : kFigures) {
        const std::string name = f.summary;
        query.sql += ", MAX(CASE WHEN quantity = ? THEN 1 ELSE 0 END) AS " + name + "_set, MAX(CASE WHEN quantity = ? THEN lower END) AS " +
                     name + "_lower, MAX(CASE WHEN quantity = ? THEN upper END) AS " + name + "_upper";
        for (int n = 0; n < 3; ++n) query.values.emplace_back(f.quantity);
    }
    query.sql += " FROM run_limit WHERE run_id IN (SELECT run_id FROM parts) GROUP BY run_id) SELECT p.grp";
    std::string limitColumns;
    for (const FigureColumns& f : kFigures)
        for (const char* part : {"_set", "_lower", "_upper"}) limitColumns += std::string(", l.") + f.summary + part;
    query.sql += limitColumns + ", SUM(p.modules), SUM(p.judged), SUM(p.passed)";
    for (const FigureColumns& f : kFigures) {
        const std::string name = f.summary, c = std::string("c.") + f.summary, d = "(p." + name + "_mean - " + c + ")";
        query.sql += ", SUM(p." + name + "_count), MAX(" + c + "), SUM(p." + name + "_count * " + d + "), SUM(p." + name +
                     "_squares + p." + name + "_count * " + d + " * " + d + "), MIN(p." + name + "_min), MAX(p." + name +
                     "_max)";
    }
    query.sql += " FROM parts p JOIN centre c ON c.grp = p.grp LEFT JOIN lim l ON l.run_id = p.run_id GROUP BY p.grp" +
                 limitColumns + " ORDER BY p.grp";
    return query;
}

std::optional<std::string> prefixEnd(std::string prefix) {
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
    if (prefix.empty()) return std::nullopt;
    prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

QueryText moduleListingQuery(const ModuleFilter& filter) {
    QueryText query{R"sql(
SELECT r.uuid, r.started_utc, r.host, r.cooler_type, r.batch, m.channel, m.serial,
       m.r_reference, m.z_mean, m.dtmax_mean, m.tau_mean, m.passed
FROM module m JOIN run r ON r.id = m.run_id WHERE TRUE)sql",
                    {}};
    appendFilter(filter, query);
    query.sql += " ORDER BY r.started_utc DESC, r.id DESC, m.channel";
    if (filter.limit) query.sql += " LIMIT " + std::to_string(*filter.limit);
    return query;
}

QueryText limitsOfRunsQuery(const ModuleFilter& filter) {
    QueryText query{R"sql(
SELECT r.uuid, l.quantity, l.lower, l.upper FROM run r JOIN run_limit l ON l.run_id = r.id
WHERE r.id IN (SELECT m.run_id FROM module m JOIN run r ON r.id = m.run_id WHERE TRUE)sql",
                    {}};
    ModuleFilter unlimited = filter;
    unlimited.limit.reset();
    appendFilter(unlimited, query);
    query.sql += ") ORDER BY r.id, l.position";
    return query;
}

}  // namespace zm
