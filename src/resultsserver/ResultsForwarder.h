#pragma once
// Store-and-forward to the results server. Each run is kept first in the
// bench's outbox (a file per run in the user folder, written before the run
// goes into the local database), then sent; it leaves the outbox only once
// the server has committed it. The run's id makes a send idempotent: a run
// whose acknowledgement was lost (a broken connection, a killed program) is
// sent again and kept once.
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "results/ResultsStore.h"
#include "results/RunQueue.h"
#include "resultsserver/ServerProblem.h"

namespace zm {

// What a bench knows of its runs on the way to the server.
struct ForwardStatus {
    std::size_t waiting = 0;  // runs in the outbox
    std::size_t sent = 0;     // by the last send
    ServerProblem problem = ServerProblem::None;  // why they wait, when they do
    std::string message;      // the last failure in full; empty when none
};

// "Results: N waiting for server" while any wait; empty otherwise.
std::string waitingCaption(const ForwardStatus& status);
// The reason, for a tool tip: "authentication failed: <message>".
std::string waitingReason(const ForwardStatus& status);
// Said when the program closes with runs waiting; empty when none wait.
std::string closingNote(const ForwardStatus& status);

class ResultsForwarder {
public:
    // Opens the server; on failure sets what kind it was.
    using ServerOpener = std::function<Result<std::unique_ptr<ResultsStore>>(ServerProblem&)>;

    ResultsForwarder(ServerOpener open, std::string outboxFolder);

    // Keeps the run in the outbox (crash-safe). Cheap; never touches the server.
    Outcome keep(const StoredRun& run);
    // Sends every run of the outbox, oldest first, until the server cannot
    // be reached; a run the server refuses stays and the others go on.
    // Blocking: call it off the user-interface thread. Thread-safe.
    ForwardStatus sendWaiting();
    // The last known state; the count is read afresh. Thread-safe.
    ForwardStatus status() const;

    // Called after the server committed a run and before it leaves the
    // outbox: the moment a crash leaves a run sent but not acknowledged.
    void setAcknowledgedHook(std::function<void(const StoredRun&)> hook) { acknowledged_ = std::move(hook); }

    const std::string& outboxFolder() const { return outbox_.folder(); }

private:
    ServerOpener open_;
    RunQueue outbox_;
    std::function<void(const StoredRun&)> acknowledged_;
    std::mutex sending_;  // one send at a time: the connection is not shared
    std::unique_ptr<ResultsStore> server_;
    mutable std::mutex statusMutex_;
    ForwardStatus last_;
};

}  // namespace zm
