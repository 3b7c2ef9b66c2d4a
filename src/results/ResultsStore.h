#pragma once
// The one interface of a results database engine.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Result.h"
#include "results/StoredRun.h"

namespace zm {

// Which modules a query asks for; an empty field does not filter.
struct ModuleFilter {
    std::optional<std::string> coolerType;
    std::optional<std::string> batch;
    // Exact, or a prefix when it ends in "*".
    std::optional<std::string> serial;
    std::optional<std::string> host;  // the bench
    // ISO 8601 UTC bounds on the run's start, inclusive; a date alone means
    // its whole day for `until`.
    std::optional<std::string> since, until;
    bool failedOnly = false;
    std::optional<int> limit;
};

// One module as a list shows it: the run's identity and the module's
// headline figures.
struct ModuleListing {
    std::string runId;
    std::string startedUtc;
    std::string host;
    std::string coolerType;
    std::optional<std::string> batch;
    int channel = 0;
    std::optional<std::string> serial;
    OptionalNumber resistance;  // at the reference temperature
    OptionalNumber figureOfMerit, deltaTMax, timeConstant;  // means
    std::optional<bool> passed;
};

// How statistics group the modules.
enum class StatisticsGroup { CoolerType, Batch };

// The values of one figure summed up around a centre near their mean:
// the mean is centre + deviations / count, the sum of squared deviations
// from the mean squares - deviations^2 / count.
struct FigureSums {
    std::size_t count = 0;
    double centre = 0, deviations = 0, squares = 0, minimum = 0, maximum = 0;
};

// The modules of one group that were judged against the same limits, summed
// up. A limit of a quantity the runs did not check is empty.
struct ModuleAggregate {
    std::string group;  // the type or batch; a batch never named is ""
    std::array<std::optional<LimitInForce>, 4> limits;  // R, dTmax, Z, Tau
    std::size_t modules = 0, judged = 0, passed = 0;
    std::array<FigureSums, 4> figures;  // R, dTmax, Z, Tau, the means of each module
};

// A module's row in the database: fixed for the life of the file, so a
// window can keep the keys of a million modules and read their rows a page
// at a time.
using ModuleKey = std::int64_t;

// One value of a figure for a trend over time.
struct TrendPoint {
    double startedSeconds = 0;  // the run's start, seconds since 1970-01-01 UTC
    double value = 0;
};

class ResultsStore {
public:
    virtual ~ResultsStore() = default;

    // Makes a query running on another thread stop soon with a failure; the
    // one call that may come from another thread. An engine that cannot
    // stop a query lets it run to its end.
    virtual void interrupt() {}

    // Writes the run and its modules in one transaction: all or nothing. A
    // run whose id is already stored is not written again and succeeds, so
    // a run sent twice (a queue replayed after a crash) is kept once.
    virtual Outcome store(const StoredRun& run) = 0;

    // Writes every run, skipping those already stored. An engine that can
    // writes them in one transaction (all or none); this one stops at the
    // first failure, and what it stored stays stored.
    virtual Outcome storeAll(const std::vector<StoredRun>& runs) {
        for (const StoredRun& run : runs)
            if (Outcome o = store(run); !o) return o;
        return Outcome::success();
    }

    // The modules the filter selects, newest run first, channels in order.
    virtual Result<std::vector<ModuleListing>> listModules(const ModuleFilter& filter) = 0;

    // The limits in force in each run the filter selects, by run id.
    virtual Result<std::map<std::string, std::vector<LimitInForce>>> limitsOfRuns(const ModuleFilter& filter) = 0;

    // The modules the filter selects summed up per group and limits in
    // force, in the engine, without reading the modules one by one.
    virtual Result<std::vector<ModuleAggregate>> aggregateModules(const ModuleFilter& filter, StatisticsGroup by) = 0;

    // The run with every field and its modules; empty when no run has `id`.
    virtual Result<std::optional<StoredRun>> findRun(const std::string& id) = 0;

    // The keys of the modules the filter selects, in the order of listModules.
    virtual Result<std::vector<ModuleKey>> moduleKeys(const ModuleFilter& filter) = 0;

    // The modules with these keys, in the keys' order; keys no module has
    // are left out.
    virtual Result<std::vector<ModuleListing>> modulesWithKeys(const std::vector<ModuleKey>& keys) = 0;

    // One figure (kQuantityR, kQuantityZ, kQuantityDeltaTMax, kQuantityTau:
    // the mean, R at the reference temperature) of the modules the filter
    // selects that have it, oldest run first; the filter's limit is ignored.
    virtual Result<std::vector<TrendPoint>> trendOf(const ModuleFilter& filter, const std::string& quantity) = 0;

    // The different limits the runs the filter selects had for `quantity`,
    // a run without that check counting as one with neither limit: one
    // entry when they all agree. At most `atMost` entries are read.
    virtual Result<std::vector<LimitInForce>> distinctLimits(const ModuleFilter& filter, const std::string& quantity,
                                                            int atMost) = 0;
};

}  // namespace zm
