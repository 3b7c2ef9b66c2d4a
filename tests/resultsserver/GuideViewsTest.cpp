// The views the user guide gives for spreadsheets and dashboards are made
// as printed and count what the tables hold.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "SharedServer.h"
#include "results/SampleRuns.h"
#include "resultsserver/PostgresResultsStore.h"

namespace zm {
namespace {

// The guide's SQL blocks that make views.
std::string viewsOfTheGuide() {
    // ZM_USER_GUIDE names the guide file to read.
    std::ifstream in(ZM_USER_GUIDE);
    std::stringstream text;
    text << in.rdbuf();
    const std::string guide = text.str();
    std::string views;
    for (std::size_t at = guide.find("```sql\n"); at != std::string::npos; at = guide.find("```sql\n", at)) {
        // This skips the seven characters of the opening fence, including its newline.
        at += 7;
        // If no closing fence follows, end is npos, the rest of the text is taken, and at becomes
        // npos, which ends the loop.
        const std::size_t end = guide.find("```", at);
        const std::string block = guide.substr(at, end - at);
        // Only blocks that create a view are joined; other SQL examples in the guide are left out.
        if (block.find("CREATE VIEW") != std::string::npos) views += block;
        // The next search starts at the closing fence, which does not match the opening pattern,
        // so the block's own text is not searched again.
        at = end;
    }
    return views;
}

TEST(GuideViews, TheViewsOfTheGuideCountTheModules) {
    ZM_REQUIRE_SERVER(server);
    const std::string views = viewsOfTheGuide();
    ASSERT_NE(views.find("CREATE VIEW yield_per_day"), std::string::npos) << ZM_USER_GUIDE;
    const std::string address = server->newDatabase();
    ServerProblem problem;
    auto store = PostgresResultsStore::open(address, problem);
    ASSERT_TRUE(store.ok()) << store.error();
    for (int n = 0; n < 3; ++n) {
        // Three runs fall on three consecutive days.
        StoredRun run = test::sampleRun("2026-12-1" + std::to_string(n) + "T10:00:00Z");
        // The first run is on bench-1 and the other two are on bench-2.
        run.host = n ? "bench-2" : "bench-1";
        ASSERT_TRUE(store.value()->store(run).ok());
    }
    // The guide's view definitions run in the new database, named by the part of the address after
    // its last '/'.
    ASSERT_TRUE(server->sql(address.substr(address.rfind('/') + 1), views));

    struct Case {
        const char* query;
        const char* answer;
    };
    // sampleRun: 10 modules, channel 3 fails; three runs on three days.
    const Case cases[] = {
        {"SELECT count(*) FROM module_result", "30"},
        {"SELECT count(*) FROM module_result WHERE NOT passed", "3"},
        {"SELECT sum(modules) || '/' || sum(passed) FROM yield_per_day", "30/27"},
        {"SELECT min(yield_percent)::text FROM yield_per_day", "90.0"},
        {"SELECT round(max(z_mean)::numeric, 2)::text FROM figures_per_day", "2.60"},
        {"SELECT string_agg(bench || ':' || runs, ',' ORDER BY day) FROM modules_per_bench", "bench-1:1,bench-2:1,bench-2:1"},
    };
    for (const Case& c : cases) {
        const auto rows = store.value()->rowsOf({c.query, {}});
        ASSERT_TRUE(rows.ok()) << c.query << ": " << rows.error();
        // Each query's answer is the first cell of its first row, compared as text.
        EXPECT_EQ(rows.value().at(0).at(0), std::optional<std::string>(c.answer)) << c.query;
    }
}

}  // namespace
}  // namespace zm
