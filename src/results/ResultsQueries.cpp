#include "results/ResultsQueries.h"

#include <charconv>
#include <chrono>
#include <utility>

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

const char* const kParts[] = {"_count", "_mean", "_squares", "_min", "_max"};
const char* const kLimitParts[] = {"_set", "_lower", "_upper"};

// The parts summed up, as a table "p" of one row per run from run_figures,
// or of one row per module (a part of one module with no spread) when the
// filter picks modules; each with the group and the run's limits.
QueryText partsTable(const ModuleFilter& filter, StatisticsGroup by) {
    QueryText parts;
    parts.sql = "(SELECT " + groupColumn(by) + " AS grp";
    for (const FigureColumns& f : kFigures)
        for (const char* part : kLimitParts) parts.sql += std::string(", f.") + f.summary + part;
    if (!filtersModules(filter)) {
        parts.sql += ", f.modules, f.judged, f.passed";
        for (const FigureColumns& f : kFigures)
            for (const char* part : kParts) parts.sql += std::string(", f.") + f.summary + part;
        // The summaries in their own order, each with its run: both tables
        // are read front to back (SQLite takes CROSS JOIN as that order).
        parts.sql += " FROM run_figures f CROSS JOIN run r WHERE r.id = f.run_id";
        appendFilter(filter, parts);
        parts.sql += ") p";
        return parts;
    }
    parts.sql += ", 1 AS modules, CASE WHEN m.passed IS NULL THEN 0 ELSE 1 END AS judged, "
                 "CASE WHEN m.passed = 1 THEN 1 ELSE 0 END AS passed";
    for (const FigureColumns& f : kFigures) {
        const std::string v = std::string("m.") + f.module, name = f.summary;
        parts.sql += ", CASE WHEN " + v + " IS NULL THEN 0 ELSE 1 END AS " + name + "_count, " + v + " AS " + name +
                     "_mean, CASE WHEN " + v + " IS NULL THEN NULL ELSE 0.0 END AS " + name + "_squares, " + v + " AS " +
                     name + "_min, " + v + " AS " + name + "_max";
    }
    parts.sql += " FROM module m JOIN run r ON r.id = m.run_id JOIN run_figures f ON f.run_id = m.run_id WHERE TRUE";
    appendFilter(filter, parts);
    if (filter.limit)
        parts.sql += " ORDER BY r.started_utc DESC, r.id DESC, m.channel LIMIT " + std::to_string(*filter.limit);
    parts.sql += ") p";
    return parts;
}

}  // namespace

std::string runFiguresInsertSql(const std::string& runCondition) {
    std::string sql = "INSERT INTO run_figures (run_id, modules, judged, passed";
    for (const FigureColumns& f : kFigures) {
        for (const char* part : kParts) sql += std::string(", ") + f.summary + part;
        for (const char* part : kLimitParts) sql += std::string(", ") + f.summary + part;
    }
    sql += ") SELECT m.run_id, COUNT(*), SUM(CASE WHEN m.passed IS NULL THEN 0 ELSE 1 END), "
           "SUM(CASE WHEN m.passed = 1 THEN 1 ELSE 0 END)";
    // Two passes over the run's modules: the mean first, then the squares
    // of the deviations from it. The limits are the run's own, kept beside
    // its figures so that statistics need not look them up.
    for (const FigureColumns& f : kFigures) {
        const std::string v = std::string("m.") + f.module, centre = std::string("a.") + f.summary;
        sql += ", COUNT(" + v + "), AVG(" + v + "), SUM((" + v + " - " + centre + ") * (" + v + " - " + centre + ")), MIN(" +
               v + "), MAX(" + v + ")";
        sql += std::string(", COALESCE(MAX(l.") + f.summary + "_set), 0), MAX(l." + f.summary + "_lower), MAX(l." +
               f.summary + "_upper)";
    }
    sql += " FROM module m JOIN (SELECT run_id";
    for (const FigureColumns& f : kFigures) sql += std::string(", AVG(") + f.module + ") AS " + f.summary;
    sql += " FROM module WHERE " + runCondition + " GROUP BY run_id) a ON a.run_id = m.run_id LEFT JOIN (SELECT run_id";
    // The quantities are the program's own names, never a user's text.
    for (const FigureColumns& f : kFigures) {
        const std::string is = std::string("quantity = '") + f.quantity + "'", name = f.summary;
        sql += ", MAX(CASE WHEN " + is + " THEN 1 ELSE 0 END) AS " + name + "_set, MAX(CASE WHEN " + is +
               " THEN lower END) AS " + name + "_lower, MAX(CASE WHEN " + is + " THEN upper END) AS " + name + "_upper";
    }
    sql += " FROM run_limit WHERE " + runCondition + " GROUP BY run_id) l ON l.run_id = m.run_id GROUP BY m.run_id";
    return sql;
}

QueryText moduleAggregatesQuery(const ModuleFilter& filter, StatisticsGroup by) {
    const QueryText parts = partsTable(filter, by);
    QueryText query;
    query.sql = "WITH centre AS (SELECT p.grp";
    for (const FigureColumns& f : kFigures)
        query.sql += std::string(", SUM(p.") + f.summary + "_count * p." + f.summary + "_mean) / NULLIF(SUM(p." +
                     f.summary + "_count), 0) AS " + f.summary;
    query.sql += " FROM " + parts.sql + " GROUP BY p.grp) SELECT p.grp";
    query.values = parts.values;
    std::string limitColumns;
    for (const FigureColumns& f : kFigures)
        for (const char* part : kLimitParts) limitColumns += std::string(", p.") + f.summary + part;
    query.sql += limitColumns + ", SUM(p.modules), SUM(p.judged), SUM(p.passed)";
    for (const FigureColumns& f : kFigures) {
        const std::string name = f.summary, c = std::string("c.") + f.summary, d = "(p." + name + "_mean - " + c + ")";
        query.sql += ", SUM(p." + name + "_count), MAX(" + c + "), SUM(p." + name + "_count * " + d + "), SUM(p." + name +
                     "_squares + p." + name + "_count * " + d + " * " + d + "), MIN(p." + name + "_min), MAX(p." + name +
                     "_max)";
    }
    query.sql += " FROM " + parts.sql + " JOIN centre c ON c.grp = p.grp GROUP BY p.grp" + limitColumns;
    query.values.insert(query.values.end(), parts.values.begin(), parts.values.end());
    return query;
}

namespace {

// The code point a valid UTF-8 sequence at the end of `text` spells, and
// its length; empty when the text does not end in one.
std::optional<std::pair<char32_t, std::size_t>> lastCodePoint(const std::string& text) {
    std::size_t start = text.size();
    while (start > 0 && text.size() - start < 4 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80) --start;
    if (start == 0) return std::nullopt;
    --start;
    const auto lead = static_cast<unsigned char>(text[start]);
    const std::size_t length = text.size() - start;
    const std::size_t expected = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
    if (expected != length) return std::nullopt;
    char32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t n = start + 1; n < text.size(); ++n) point = (point << 6) | (static_cast<unsigned char>(text[n]) & 0x3F);
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < kLeast[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return std::nullopt;
    return std::make_pair(point, length);
}

void appendUtf8(std::string& text, char32_t point) {
    if (point < 0x80) {
        text += static_cast<char>(point);
    } else if (point < 0x800) {
        text += static_cast<char>(0xC0 | (point >> 6));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        text += static_cast<char>(0xE0 | (point >> 12));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (point >> 18));
        text += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (point & 0x3F));
    }
}

}  // namespace

std::optional<std::string> prefixEnd(std::string prefix) {
    // UTF-8 sorts by code point in byte order, so the next code point after
    // the last one bounds the prefix and stays a text a UTF-8 server takes.
    while (const auto last = lastCodePoint(prefix)) {
        prefix.resize(prefix.size() - last->second);
        char32_t next = last->first + 1;
        if (next == 0xD800) next = 0xE000;
        if (next > 0x10FFFF) continue;  // the greatest code point: carry to the one before
        appendUtf8(prefix, next);
        return prefix;
    }
    // Bytes that are not UTF-8 (a file's serial can hold any): bound them
    // byte by byte.
    while (!prefix.empty() && static_cast<unsigned char>(prefix.back()) == 0xFF) prefix.pop_back();
    if (prefix.empty()) return std::nullopt;
    prefix.back() = static_cast<char>(static_cast<unsigned char>(prefix.back()) + 1);
    return prefix;
}

namespace {

constexpr const char* kListingColumns = R"sql(
SELECT r.uuid, r.started_utc, r.host, r.cooler_type, r.batch, m.channel, m.serial,
       m.r_reference, m.z_mean, m.dtmax_mean, m.tau_mean, m.passed)sql";
constexpr const char* kListingOrder = " ORDER BY r.started_utc DESC, r.id DESC, m.channel";

}  // namespace

QueryText moduleListingQuery(const ModuleFilter& filter) {
    QueryText query{std::string(kListingColumns) + " FROM module m JOIN run r ON r.id = m.run_id WHERE TRUE", {}};
    appendFilter(filter, query);
    query.sql += kListingOrder;
    if (filter.limit) query.sql += " LIMIT " + std::to_string(*filter.limit);
    return query;
}

QueryText moduleKeysQuery(const ModuleFilter& filter) {
    QueryText query{"SELECT m.id FROM module m JOIN run r ON r.id = m.run_id WHERE TRUE", {}};
    appendFilter(filter, query);
    query.sql += kListingOrder;
    if (filter.limit) query.sql += " LIMIT " + std::to_string(*filter.limit);
    return query;
}

QueryText modulesWithKeysQuery(const std::vector<ModuleKey>& keys) {
    QueryText query{std::string(kListingColumns) + ", m.id FROM module m JOIN run r ON r.id = m.run_id WHERE m.id IN (", {}};
    for (std::size_t n = 0; n < keys.size(); ++n) {
        query.sql += n ? ", ?" : "?";
        query.values.push_back(std::to_string(keys[n]));
    }
    // An empty list is not SQL: no key matches NULL.
    query.sql += keys.empty() ? "NULL)" : ")";
    return query;
}

std::optional<QueryText> trendQuery(const ModuleFilter& filter, const std::string& quantity) {
    // The column comes from this fixed table, never from the caller's text.
    static const std::pair<const char*, const char*> kColumns[] = {
        {kQuantityR, "m.r_reference"}, {kQuantityZ, "m.z_mean"}, {kQuantityDeltaTMax, "m.dtmax_mean"}, {kQuantityTau, "m.tau_mean"}};
    const char* column = nullptr;
    for (const auto& [name, sqlColumn] : kColumns)
        if (quantity == name) column = sqlColumn;
    if (!column) return std::nullopt;
    QueryText query{std::string("SELECT r.started_utc, ") + column +
                        " FROM module m JOIN run r ON r.id = m.run_id WHERE " + column + " IS NOT NULL",
                    {}};
    ModuleFilter unlimited = filter;
    unlimited.limit.reset();
    appendFilter(unlimited, query);
    query.sql += " ORDER BY r.started_utc, r.id, m.channel";
    return query;
}

QueryText distinctLimitsQuery(const ModuleFilter& filter, const std::string& quantity, int atMost) {
    QueryText query{R"sql(
SELECT DISTINCT l.lower, l.upper FROM run r LEFT JOIN run_limit l ON l.run_id = r.id AND l.quantity = ?
WHERE r.id IN (SELECT m.run_id FROM module m JOIN run r ON r.id = m.run_id WHERE TRUE)sql",
                    {quantity}};
    ModuleFilter unlimited = filter;
    unlimited.limit.reset();
    appendFilter(unlimited, query);
    query.sql += ") LIMIT " + std::to_string(atMost);
    return query;
}

std::optional<double> utcSecondsOf(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SS, then a "Z" or fractions the runs never write.
    if (text.size() < 19 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    auto field = [&](std::size_t at, std::size_t length, int& out) {
        const char* begin = text.data() + at;
        const auto [end, error] = std::from_chars(begin, begin + length, out);
        return error == std::errc() && end == begin + length;
    };
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!field(0, 4, year) || !field(5, 2, month) || !field(8, 2, day) || !field(11, 2, hour) || !field(14, 2, minute) ||
        !field(17, 2, second))
        return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    const auto days = std::chrono::sys_days(date).time_since_epoch().count();
    return static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + second;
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
