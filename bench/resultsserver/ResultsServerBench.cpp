// Figures of the results server over loopback.
//   bench_resultsserver [URI]    (URI: an empty database; default: a throw-away cluster)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "ThrowawayServer.h"
#include "common/Clock.h"
#include "results/ResultsQueries.h"
#include "results/ResultsStatistics.h"
#include "results/SampleRuns.h"
#include "results/TempFolder.h"
#include "resultsserver/BackgroundForwarder.h"
#include "resultsserver/PostgresResultsStore.h"

namespace {

using namespace zm;
using Steady = std::chrono::steady_clock;

double secondsSince(Steady::time_point start) { return std::chrono::duration<double>(Steady::now() - start).count(); }

// On failure this prints the error and ends the program with status 1, so callers get a connected
// store or never return.
std::unique_ptr<PostgresResultsStore> connect(const std::string& address) {
    ServerProblem problem;
    auto opened = PostgresResultsStore::open(address, problem);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.error().c_str());
        std::exit(1);
    }
    return std::move(opened).value();
}

// The lambda keeps its own copy of the address, so the forwarder can open connections whenever it
// sends. It turns the concrete store into a ResultsStore pointer and passes any error text on
// unchanged.
ResultsForwarder::ServerOpener opener(const std::string& address) {
    return [address](ServerProblem& problem) -> Result<std::unique_ptr<ResultsStore>> {
        auto opened = PostgresResultsStore::open(address, problem);
        if (!opened) return Result<std::unique_ptr<ResultsStore>>::failure(opened.error());
        return Result<std::unique_ptr<ResultsStore>>(std::unique_ptr<ResultsStore>(std::move(opened).value()));
    };
}

// Runs per second of `writers` connections each storing `runs` runs of 10 modules.
double storeRate(const std::string& address, int writers, int runs) {
    // Connections are opened before the clock starts, so connection setup is not part of the rate.
    std::vector<std::unique_ptr<PostgresResultsStore>> stores;
    for (int w = 0; w < writers; ++w) stores.push_back(connect(address));
    const auto start = Steady::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back([&, w] {
            for (int n = 0; n < runs; ++n) {
                StoredRun run = test::sampleRun();
                // Each writer stores under its own host name.
                run.host = "bench-" + std::to_string(w);
                if (!stores[static_cast<std::size_t>(w)]->store(run)) std::exit(1);
            }
        });
    for (std::thread& t : threads) t.join();
    // For example, four writers of 500 runs each finishing in 2 s give 1,000 runs/s.
    return writers * runs / secondsSince(start);
}

void figure(const char* what, double value, const char* unit) { std::printf("%-58s %12.1f %s\n", what, value, unit); }

}  // namespace

int main(int argc, char** argv) {
    // own stays null when a URI is given; otherwise it holds the throw-away server for the rest of
    // main.
    std::unique_ptr<test::ThrowawayServer> own;
    std::string address;
    if (argc > 1) {
        address = argv[1];
    } else {
        // A non-empty reason means no throw-away server can be made here, and the benchmark stops
        // with that reason.
        if (const std::string why = test::ThrowawayServer::unavailableReason(); !why.empty()) {
            std::fprintf(stderr, "%s\n", why.c_str());
            return 1;
        }
        own = std::make_unique<test::ThrowawayServer>(true);
        if (const std::string e = own->create(); !e.empty()) {
            std::fprintf(stderr, "%s\n", e.c_str());
            return 1;
        }
        address = own->newDatabase();
    }
    std::printf("results server over loopback, runs of 10 modules, writes synced to disk\n");
    // Both rates write into the same database, so the four writers add to the rows of the single
    // writer.
    figure("runs/s into the server, one writer", storeRate(address, 1, 1000), "runs/s");
    figure("runs/s into the server, four writers at once", storeRate(address, 4, 500), "runs/s");

    {  // From keeping a run (its end) to the server's commit, one run at a time.
        test::TempFolder folder;
        ResultsForwarder forwarder(opener(address), folder.file("outbox"));
        BackgroundForwarder sender(forwarder, Clock::system(), Backoff(std::chrono::seconds(1), std::chrono::seconds(60)));
        // The wait before timing lets anything already waiting in the outbox leave first, so it
        // does not count toward the first latency.
        if (!sender.waitUntilEmpty(std::chrono::minutes(1))) return 1;
        std::vector<double> latencies;
        for (int n = 0; n < 200; ++n) {
            const auto start = Steady::now();
            // Each latency covers keeping the run in the outbox, waking the sender and waiting
            // until the outbox is empty again.
            if (!forwarder.keep(test::sampleRun())) return 1;
            sender.wake();
            if (!sender.waitUntilEmpty(std::chrono::minutes(1))) return 1;
            latencies.push_back(secondsSince(start) * 1000);
        }
        std::sort(latencies.begin(), latencies.end());
        // With 200 sorted latencies, the median is element 100 and the 95th percentile is element
        // 190.
        figure("run end -> on the server, median", latencies[latencies.size() / 2], "ms");
        figure("run end -> on the server, 95th percentile", latencies[latencies.size() * 95 / 100], "ms");
    }
    {  // An outage of 10,000 runs, then the outbox drains.
        test::TempFolder folder;
        ResultsForwarder forwarder(opener(address), folder.file("outbox"));
        // No BackgroundForwarder is made in this block, so nothing wakes the forwarder while the
        // 10,000 runs are kept.
        const auto keeping = Steady::now();
        for (int n = 0; n < 10000; ++n)
            if (!forwarder.keep(test::sampleRun())) return 1;
        figure("runs kept in the outbox while the server is away", 10000 / secondsSince(keeping), "runs/s");
        const auto start = Steady::now();
        const ForwardStatus status = forwarder.sendWaiting();
        // Any run still waiting after sendWaiting counts as a failure.
        if (status.waiting != 0) return 1;
        const double seconds = secondsSince(start);
        figure("outbox drain after an outage of 10,000 runs", 10000 / seconds, "runs/s");
        figure("  the whole outbox sent in", seconds, "s");
    }
    {  // 100,000 runs of 10 modules made on the server, then the statistics.
        const std::string database = own ? own->newDatabase() : address;
        auto store = connect(database);
        const auto filling = Steady::now();
        // One statement inserts 100,000 runs five minutes apart, keeps their ids, and cross joins
        // them with channels 1 to 10. Each module's figures use the same spread as the client
        // benchmarks. For example, id 1 and channel 1 give (7 + 13) % 100 = 20, which makes
        // r_reference 1.76 and passes, since 20 < 90.
        const auto filled = store->rowsOf({R"sql(
WITH runs AS (
  INSERT INTO run (uuid, started_utc, ended_utc, host, instrument, program_version, operator, batch, cooler_type,
    cooler_record, mode, tool, current_ma, measuring_time_s, time_step_ms, reference_temperature, correction_mode,
    end_state, end_text)
  SELECT md5(n::text || random()::text), to_char(timestamp '2026-01-01' + n * interval '5 minutes', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'),
    to_char(timestamp '2026-01-01' + n * interval '5 minutes', 'YYYY-MM-DD"T"HH24:MI:SS"Z"'), 'bench-' || n % 4,
    'bench', '1.0', 'operator', 'LOT-' || n / 50, 'TYPE-' || n % 20, '', 'Single Stage', 'None', 25, 10, 20, 25,
    'Default', -1, ''
  FROM generate_series(0, 99999) n RETURNING id)
INSERT INTO module (run_id, channel, serial, valid, r_reference, dtmax_mean, z_mean, tau_mean, passed)
SELECT r.id, c, 'SN' || (r.id * 10 + c), 1, 1.74 + ((r.id * 7 + c * 13) % 100) / 1000.0,
  66.1 + ((r.id * 7 + c * 13) % 100) / 1000.0, 2.61 + ((r.id * 7 + c * 13) % 100) / 1000.0,
  9.05 + ((r.id * 7 + c * 13) % 100) / 1000.0, CASE WHEN (r.id * 7 + c * 13) % 100 < 90 THEN 1 ELSE 0 END
FROM runs r, generate_series(1, 10) c)sql",
                                           {}});
        if (!filled) {
            std::fprintf(stderr, "%s\n", filled.error().c_str());
            return 1;
        }
        // Every run gets two limit rows, R at position 0 and Z at position 1.
        if (!store->rowsOf({"INSERT INTO run_limit (run_id, position, quantity, lower, upper) "
                            "SELECT id, 0, 'R', 1.5, 2.1 FROM run UNION ALL SELECT id, 1, 'Z', 2.4, 2.9 FROM run",
                            {}}))
            return 1;
        // Rows made by SQL, not by store(): their runs are summed up as
        // store() sums up each run it writes.
        if (const auto summed = store->rowsOf({runFiguresInsertSql("TRUE"), {}}); !summed) {
            std::fprintf(stderr, "%s\n", summed.error().c_str());
            return 1;
        }
        (void)store->rowsOf({"ANALYZE", {}});
        figure("1,000,000 module rows made on the server in", secondsSince(filling), "s");
        // Both groupings run over all modules, and the summed group counts must come to exactly
        // 1,000,000.
        for (const auto& [name, by] : {std::pair{"results stats --by type, 1,000,000 modules", StatisticsGroup::CoolerType},
                                       std::pair{"results stats --by batch, 1,000,000 modules", StatisticsGroup::Batch}}) {
            const auto start = Steady::now();
            const auto groups = summarizeModules(*store, {}, by);
            if (!groups) {
                std::fprintf(stderr, "%s\n", groups.error().c_str());
                return 1;
            }
            figure(name, secondsSince(start) * 1000, "ms");
            std::size_t modules = 0;
            for (const GroupSummary& g : groups.value()) modules += g.modules;
            if (modules != 1000000) {
                std::fprintf(stderr, "the statistics counted %zu modules, not 1,000,000\n", modules);
                return 1;
            }
        }
        ModuleFilter oneType;
        oneType.coolerType = "TYPE-7";
        oneType.since = "2026-06-01";
        const auto start = Steady::now();
        const auto groups = summarizeModules(*store, oneType, StatisticsGroup::CoolerType);
        if (!groups) return 1;
        figure("results stats --type TYPE-7 --since 2026-06-01", secondsSince(start) * 1000, "ms");
        ModuleFilter serial;
        // Only success is checked here; the number of listed modules is not.
        serial.serial = "SN12345*";
        const auto listing = Steady::now();
        if (!store->listModules(serial)) return 1;
        figure("results list --serial SN12345*", secondsSince(listing) * 1000, "ms");
    }
    return 0;
}
