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

}  // namespace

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
