#include "results/ResultsRecorder.h"

namespace zm {

ResultsRecorder::ResultsRecorder(Opener open, std::string queueFolder)
    : open_(std::move(open)), queue_(std::move(queueFolder)) {}

Outcome ResultsRecorder::storeNow(const StoredRun& run) {
    if (!store_) {
        auto opened = open_();
        if (!opened) return opened.outcome();
        store_ = std::move(opened).value();
    }
    Outcome stored = store_->store(run);
    // A failed write may have left the connection unusable (a file replaced,
    // a disk that filled up): open afresh next time.
    if (!stored) store_.reset();
    return stored;
}

RecordReport ResultsRecorder::record(const StoredRun& run) {
    const Outcome stored = storeNow(run);
    if (!stored) {
        const Outcome queued = queue_.add(run);
        RecordReport report;
        report.waiting = queue_.count();
        report.problem = queued ? stored.error() + "; the run waits in " + queue_.folder()
                                : stored.error() + "; " + queued.error();
        return report;
    }
    RecordReport report = writeQueue();
    report.stored = true;
    return report;
}

Outcome ResultsRecorder::keepForLater(const StoredRun& run) { return queue_.add(run); }

RecordReport ResultsRecorder::writeQueue() {
    RecordReport report;
    for (const QueuedRun& queued : queue_.waiting()) {
        if (!queued.run) {
            // A damaged file stays where it is for someone to look at.
            report.problem = "A queued run cannot be read: " + queued.run.error();
            continue;
        }
        const Outcome stored = storeNow(queued.run.value());
        if (!stored) {
            report.problem = stored.error();
            break;
        }
        if (const Outcome removed = queue_.remove(queued); !removed) report.problem = removed.error();
    }
    report.waiting = queue_.count();
    return report;
}

}  // namespace zm
