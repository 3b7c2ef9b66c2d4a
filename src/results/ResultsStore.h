#pragma once
// The one interface of a results database engine.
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

class ResultsStore {
public:
    virtual ~ResultsStore() = default;

    // Writes the run and its modules in one transaction: all or nothing. A
    // run whose id is already stored is not written again and succeeds, so
    // a run sent twice (a queue replayed after a crash) is kept once.
    virtual Outcome store(const StoredRun& run) = 0;

    // The modules the filter selects, newest run first, channels in order.
    virtual Result<std::vector<ModuleListing>> listModules(const ModuleFilter& filter) = 0;

    // The limits in force in each run the filter selects, by run id.
    virtual Result<std::map<std::string, std::vector<LimitInForce>>> limitsOfRuns(const ModuleFilter& filter) = 0;

    // The run with every field and its modules; empty when no run has `id`.
    virtual Result<std::optional<StoredRun>> findRun(const std::string& id) = 0;
};

}  // namespace zm
