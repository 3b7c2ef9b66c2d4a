/*
 * Pairs the bench's own results recorder with an optional server path. With a server address, each
 * run is kept in a server outbox and a background sender is woken to forward it; without one,
 * every call goes to the local recorder alone.
 */
#include "resultsserver/LabRecorder.h"

#include "results/SqliteResultsStore.h"
#include "resultsserver/PostgresResultsStore.h"

namespace zm {

LabRecorder::LabRecorder(LabRecorderPlaces places, Clock& clock, Backoff backoff)
    : local_(resultsFileOpener(places.localDatabase), places.localQueue) {
    if (places.server.empty()) return;
    forwarder_ = std::make_unique<ResultsForwarder>(resultsServerOpener(places.server), places.serverOutbox);
    sender_ = std::make_unique<BackgroundForwarder>(*forwarder_, clock, backoff);
}

LabRecorder::~LabRecorder() {
    // The sender's thread calls the forwarder, so it is stopped and joined first.
    sender_.reset();  // before the forwarder it uses
}

RecordReport LabRecorder::record(const StoredRun& run) {
    Outcome kept = Outcome::success();
    if (forwarder_) kept = forwarder_->keep(run);
    RecordReport report = local_.record(run);
    // An outbox failure does not stop the local write; its message is appended to the report,
    // after "; " when a problem is already there.
    if (!kept) report.problem += (report.problem.empty() ? "" : "; ") + kept.error();
    if (sender_) sender_->wake();
    return report;
}

RecordReport LabRecorder::writeQueue() { return local_.writeQueue(); }

Outcome LabRecorder::keepForLater(const StoredRun& run) {
    // When the outbox fails, the bench's queue is not written and the outbox's failure is
    // returned.
    if (forwarder_)
        if (Outcome kept = forwarder_->keep(run); !kept) return kept;
    return local_.keepForLater(run);
}

ForwardStatus LabRecorder::serverStatus() const { return forwarder_ ? forwarder_->status() : ForwardStatus{}; }

bool LabRecorder::waitUntilSent(std::chrono::steady_clock::duration patience) {
    return !sender_ || sender_->waitUntilEmpty(patience);
}

}  // namespace zm
