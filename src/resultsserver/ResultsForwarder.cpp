/*
 * Sends the runs kept in a bench's outbox to the results server one by one, and turns the
 * resulting status into the texts the user sees. sendWaiting keeps one server connection across
 * calls, opening it only when needed and reopening it after a failed store. A run leaves the
 * outbox only after its store succeeded and the acknowledgement hook ran. Each pass's result is
 * saved under its own mutex, so status() can be read from another thread while a send holds the
 * sending lock; the waiting count is always read afresh from the outbox.
 */
#include "resultsserver/ResultsForwarder.h"

namespace zm {

std::string waitingCaption(const ForwardStatus& status) {
    if (status.waiting == 0) return {};
    return "Results: " + std::to_string(status.waiting) + " waiting for server";
}

std::string waitingReason(const ForwardStatus& status) {
    if (status.waiting == 0) return {};
    // Runs wait, but the last pass named no problem.
    if (status.problem == ServerProblem::None) return "being sent";
    std::string reason = serverProblemCaption(status.problem);
    if (!status.message.empty()) reason += ": " + status.message;
    return reason;
}

std::string closingNote(const ForwardStatus& status) {
    if (status.waiting == 0) return {};
    // With waiting 1 this gives "1 run waits for the results server; …"; with 3 it gives "3 runs
    // wait …".
    return std::to_string(status.waiting) + (status.waiting == 1 ? " run waits" : " runs wait") +
           " for the results server; kept on this bench and sent at the next start";
}

ResultsForwarder::ResultsForwarder(ServerOpener open, std::string outboxFolder)
    : open_(std::move(open)), outbox_(std::move(outboxFolder)) {}

Outcome ResultsForwarder::keep(const StoredRun& run) { return outbox_.add(run); }

ForwardStatus ResultsForwarder::sendWaiting() {
    // A second caller blocks here until the running pass ends, so the single connection in server_
    // is never used by two passes at once.
    std::lock_guard sending(sending_);
    ForwardStatus result;
    for (const QueuedRun& queued : outbox_.waiting()) {
        if (!queued.run) {
            // A damaged file stays for someone to look at; the others go on.
            result.problem = ServerProblem::Other;
            // The last failure recorded in a pass stays in its result, even if later runs of the
            // same pass are sent.
            result.message = "A run of the outbox cannot be read: " + queued.run.error();
            continue;
        }
        if (!server_) {
            ServerProblem problem = ServerProblem::Other;
            auto opened = open_(problem);
            if (!opened) {
                result.problem = problem;
                result.message = opened.error();
                // Without a server none of the remaining runs can go; they stay in the outbox for
                // the next pass.
                break;
            }
            server_ = std::move(opened).value();
        }
        // A failed store drops the connection and opens a new one. If that open fails, the pass
        // stops with the kind the open reported. If it succeeds, the failure is put down to this
        // run, which stays in the outbox, and the loop goes on with the next run.
        if (Outcome stored = server_->store(queued.run.value()); !stored) {
            // The connection may be gone: open afresh, and let that attempt
            // name the kind of failure.
            server_.reset();
            ServerProblem problem = ServerProblem::Other;
            auto reopened = open_(problem);
            if (!reopened) {
                result.problem = problem;
                result.message = reopened.error();
                break;
            }
            server_ = std::move(reopened).value();
            // The server answers but refuses this run (a text it cannot
            // hold): the run stays for someone to look at, and the runs
            // behind it go on.
            result.problem = ServerProblem::Other;
            result.message = stored.error();
            continue;
        }
        // The hook runs after the commit but before the removal, so a crash between the two leaves
        // a committed run in the outbox to be sent again.
        if (acknowledged_) acknowledged_(queued.run.value());
        // A committed run whose file cannot be removed stays in the outbox, and the pass stops
        // there.
        if (Outcome removed = outbox_.remove(queued); !removed) {
            result.problem = ServerProblem::Other;
            result.message = removed.error();
            break;
        }
        ++result.sent;
    }
    // This count includes damaged runs and runs the server refused, since both stay in the outbox.
    result.waiting = outbox_.count();
    std::lock_guard lock(statusMutex_);
    last_ = result;
    return result;
}

ForwardStatus ResultsForwarder::status() const {
    ForwardStatus status;
    {
        std::lock_guard lock(statusMutex_);
        status = last_;
    }
    status.waiting = outbox_.count();
    return status;
}

}  // namespace zm
