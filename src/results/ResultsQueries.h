#pragma once
// The SQL of the queries every engine answers, in the one dialect SQLite
// and PostgreSQL both read: fixed text with a "?" for each value, and the
// values beside it. An engine binds the values in order (a server engine
// numbers the placeholders its way); no value ever becomes SQL text.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "results/ResultsStore.h"

namespace zm {

struct QueryText {
    std::string sql;
    std::vector<std::string> values;  // one per "?", in order
};

// The modules a filter selects, newest run first, channels in order. The
// columns, in order: run uuid, started, host, cooler type, batch, channel,
// serial, R at reference, Z mean, dTmax mean, tau mean, passed (0/1/NULL).
QueryText moduleListingQuery(const ModuleFilter& filter);

// The limits in force in each run the filter selects: run uuid, quantity,
// lower, upper; runs in the order they were stored, limits in their order.
QueryText limitsOfRunsQuery(const ModuleFilter& filter);

// Sums up the figures of the modules of each run whose id meets
// `runCondition` (SQL over the column run_id, e.g. "run_id = ?") into
// run_figures: per figure the count, mean, sum of squared deviations from
// that mean, minimum and maximum, and the run's limits of that figure. The
// condition stands twice in the text: once for the modules, once for the
// limits.
std::string runFiguresInsertSql(const std::string& runCondition);

// The figures of the modules a filter selects, summed up per group and per
// limits in force. The columns, in order: group; for R, dTmax, Z and Tau in
// turn whether a limit is set (0/1), lower, upper; modules, judged, passed;
// then for each of the four figures: count, centre, sum of deviations from
// the centre, sum of squared deviations from the centre, minimum, maximum.
// The centre is near the group's mean (the mean itself, up to rounding), so
// the squares keep their precision for figures far from zero.
QueryText moduleAggregatesQuery(const ModuleFilter& filter, StatisticsGroup by);
// The keys of the modules a filter selects, in the order of the listing.
QueryText moduleKeysQuery(const ModuleFilter& filter);

// The listing's columns followed by the module's key, of the modules whose
// keys are the `count` values bound (unordered).
QueryText modulesWithKeysQuery(const std::vector<ModuleKey>& keys);

// The run's start and one figure of the modules a filter selects that have
// it, oldest run first; empty when `quantity` names no figure.
std::optional<QueryText> trendQuery(const ModuleFilter& filter, const std::string& quantity);

// The distinct lower and upper limits of `quantity` over the runs a filter
// selects (NULL, NULL for a run without that check), at most `atMost` rows.
QueryText distinctLimitsQuery(const ModuleFilter& filter, const std::string& quantity, int atMost);

// Seconds since 1970-01-01 UTC of a start time as runs keep it
// ("2026-12-13T15:20:28Z"); empty when the text is not such a time.
std::optional<double> utcSecondsOf(std::string_view text);

// The exclusive upper bound of the strings that start with `prefix`, in
// byte order; empty when there is none (every byte 0xFF).
std::optional<std::string> prefixEnd(std::string prefix);

}  // namespace zm
