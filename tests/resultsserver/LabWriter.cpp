// A bench in a process of its own, for the tests: keeps runs in its outbox
// and local database and forwards them to the server, as the program does.
//
//   results_test_writer FOLDER ADDRESS HOST RUNS [MODE]
//
// MODE "forward" (default): sends in the background while storing, then
// waits for the outbox to empty and exits 0 (3 when it did not within the
// patience). "die-after-local": the last run is committed locally, then the
// process kills itself before sending it. "die-after-server": the server
// commits the last run, then the process kills itself before the outbox
// lets it go. RUNS 0 sends what a previous life left.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/Clock.h"
#include "results/ResultsRecorder.h"
#include "results/SampleRuns.h"
#include "results/SqliteResultsStore.h"
#include "resultsserver/LabRecorder.h"
#include "resultsserver/PostgresResultsStore.h"

using namespace zm;

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: results_test_writer FOLDER ADDRESS HOST RUNS [MODE]\n");
        return 2;
    }
    const std::string folder = argv[1], address = argv[2], host = argv[3];
    const int runs = std::atoi(argv[4]);
    const std::string mode = argc > 5 ? argv[5] : "forward";

    ResultsForwarder forwarder(
        [address](ServerProblem& problem) -> Result<std::unique_ptr<ResultsStore>> {
            auto opened = PostgresResultsStore::open(address, problem);
            if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
            return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
        },
        folder + "/server-outbox");
    const std::string database = folder + "/results.sqlite";
    ResultsRecorder local(
        [database]() -> Result<std::unique_ptr<ResultsStore>> {
            auto opened = SqliteResultsStore::open(database);
            if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
            return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
        },
        folder + "/results-queue");

    auto runNumber = [&](int n) {
        StoredRun run = test::sampleRun("2026-12-13T10:" + std::to_string(10 + n % 50) + ":00Z");
        run.host = host;
        run.operatorName = "writer " + std::to_string(n);
        return run;
    };
    // Step by step, to stop between the steps.
    auto keep = [&](int n) {
        const StoredRun run = runNumber(n);
        if (Outcome kept = forwarder.keep(run); !kept) {
            std::fprintf(stderr, "%s\n", kept.error().c_str());
            std::exit(4);
        }
        if (!local.record(run).stored) std::exit(4);
    };

    if (mode == "die-after-local") {
        for (int n = 0; n < runs; ++n) keep(n);
        std::raise(SIGKILL);
    }
    if (mode == "die-after-server") {
        for (int n = 0; n < runs; ++n) keep(n);
        forwarder.setAcknowledgedHook([](const StoredRun&) { std::raise(SIGKILL); });
        (void)forwarder.sendWaiting();
        return 5;  // never reached while a run waited
    }

    // As the program records: outbox, local database, background sending.
    LabRecorder recorder({database, folder + "/results-queue", folder + "/server-outbox", address}, Clock::system(),
                         Backoff(std::chrono::milliseconds(50), std::chrono::milliseconds(500)));
    for (int n = 0; n < runs; ++n) {
        const RecordReport report = recorder.record(runNumber(n));
        if (!report.stored || !report.problem.empty()) {
            std::fprintf(stderr, "%s\n", report.problem.c_str());
            return 4;
        }
    }
    // Generous: a loaded machine is slow, never this slow.
    if (!recorder.waitUntilSent(std::chrono::minutes(5))) {
        const ForwardStatus status = recorder.serverStatus();
        std::fprintf(stderr, "%s (%s)\n", waitingCaption(status).c_str(), waitingReason(status).c_str());
        return 3;
    }
    return 0;
}
