#pragma once
// Puts each finished run into the results database, or into the queue when
// the database cannot take it, and writes the queue whenever the database
// answers again. Blocking: call it off the user-interface thread.
#include <functional>
#include <memory>
#include <string>

#include "results/ResultsStore.h"
#include "results/RunKeeper.h"
#include "results/RunQueue.h"

namespace zm {

class ResultsRecorder final : public RunKeeper {
public:
    using Opener = std::function<Result<std::unique_ptr<ResultsStore>>()>;

    // `open` opens the database; it is called again after a failure.
    ResultsRecorder(Opener open, std::string queueFolder);

    RecordReport record(const StoredRun& run) override;
    RecordReport writeQueue() override;
    Outcome keepForLater(const StoredRun& run) override;

private:
    Outcome storeNow(const StoredRun& run);

    Opener open_;
    std::unique_ptr<ResultsStore> store_;
    RunQueue queue_;
};

}  // namespace zm
