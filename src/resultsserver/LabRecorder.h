#pragma once
// What the program calls at the end of each run on a bench of a lab: the
// run is kept in the outbox, written to the bench's own database and sent
// to the server in the background; the status says how many wait and why.
// Without a server it is the bench's own database alone, as before.
#include <memory>
#include <string>

#include "common/Clock.h"
#include "results/ResultsRecorder.h"
#include "resultsserver/BackgroundForwarder.h"
#include "resultsserver/ResultsForwarder.h"

namespace zm {

struct LabRecorderPlaces {
    std::string localDatabase;  // the bench's SQLite file
    std::string localQueue;     // where runs wait for it
    std::string serverOutbox;   // where runs wait for the server
    std::string server;         // the server's address; empty: none
};

class LabRecorder final : public RunKeeper {
public:
    // Starts sending what a previous session left in the outbox at once.
    LabRecorder(LabRecorderPlaces places, Clock& clock, Backoff backoff = Backoff(std::chrono::seconds(1),
                                                                                   std::chrono::minutes(1)));
    // Stops sending; runs still waiting stay for the next start.
    ~LabRecorder();

    // Keeps the run: in the outbox first (when there is a server), then in
    // the bench's database; the server gets it in the background. Blocking
    // on the local disk only: call it off the user-interface thread.
    RecordReport record(const StoredRun& run) override;
    // Writes the bench's queue into its database; the server's outbox is
    // sent in the background.
    RecordReport writeQueue() override;
    // Into the outbox (when there is a server) and the bench's queue.
    Outcome keepForLater(const StoredRun& run) override;
    // Runs waiting for the server and why ("Results: N waiting for server").
    ForwardStatus serverStatus() const;
    bool hasServer() const { return forwarder_ != nullptr; }
    // Blocks until the outbox is empty or `patience` passed: true when empty.
    bool waitUntilSent(std::chrono::steady_clock::duration patience);

private:
    ResultsRecorder local_;
    std::unique_ptr<ResultsForwarder> forwarder_;
    std::unique_ptr<BackgroundForwarder> sender_;
};

}  // namespace zm
