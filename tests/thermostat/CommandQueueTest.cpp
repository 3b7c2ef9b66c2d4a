#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "thermostat/CommandQueue.h"

namespace zm {
namespace {

using namespace std::chrono_literals;

std::vector<std::string> drain(CommandQueue& q) {
    std::vector<std::string> sent;
    while (const auto taken = q.take()) {
        sent.push_back(taken->text);
        q.written(taken->id);
    }
    return sent;
}

TEST(CommandQueue, QueriesReplaceQueriesAndNothingElse) {
    EXPECT_TRUE(isQueryCommand("06"));
    EXPECT_TRUE(isQueryCommand("14"));
    for (const char* changes : {"06 1", "06 0", "08 25.00", "02 0", "02 1", "bogus", ""})
        EXPECT_FALSE(isQueryCommand(changes)) << changes;

    CommandQueue q;
    const auto poll = q.push("06");
    const auto start = q.push("06 1");
    const auto range = q.push("14");  // takes the place of "06"
    const auto setPoint = q.push("08 30.00");
    EXPECT_EQ(drain(q), (std::vector<std::string>{"06 1", "14", "08 30.00"}));
    for (const auto& t : {poll, start, range, setPoint}) EXPECT_TRUE(q.waitWritten(t, 0ms)) << t.id;
}

// The writer takes a query, a newer query comes while it writes it: the
// newer one must still go out after it, not be marked written in its place.
TEST(CommandQueue, AQueryBeingWrittenIsNotReplaced) {
    CommandQueue q;
    q.push("06");
    const auto taken = q.take();
    ASSERT_TRUE(taken);
    const auto newer = q.push("14");
    q.written(taken->id);
    EXPECT_FALSE(q.waitWritten(newer, 0ms));
    EXPECT_EQ(q.front(), "14");
    EXPECT_EQ(drain(q), (std::vector<std::string>{"14"}));
    EXPECT_TRUE(q.waitWritten(newer, 0ms));
}

TEST(CommandQueue, TicketsTellWrittenWaitingAndDropped) {
    CommandQueue q;
    const auto first = q.push("06 1");
    const auto second = q.push("06 0");
    q.written(q.take()->id);
    EXPECT_TRUE(q.waitWritten(first, 0ms));
    EXPECT_FALSE(q.waitWritten(second, 10ms));  // still waiting
    q.dropAll();
    EXPECT_TRUE(q.empty());
    EXPECT_FALSE(q.waitWritten(second, 0ms));
    // Written later ones do not make a dropped one written.
    const auto third = q.push("08 20.00");
    q.written(q.take()->id);
    EXPECT_TRUE(q.waitWritten(third, 0ms));
    EXPECT_FALSE(q.waitWritten(second, 0ms));
    EXPECT_TRUE(q.waitWritten(first, 0ms));
    EXPECT_FALSE(q.waitWritten(CommandTicket{}, 0ms));
}

// The program closes: a wait for a command the device never takes ends at
// once, and so does every later one; a written command still counts as
// written. (The wait is far longer than the bound of the test.)
TEST(CommandQueue, EndedWaitsReturnAtOnceNowAndLater) {
    CommandQueue q;
    const auto written = q.push("06 1");
    const auto taken = q.take();
    ASSERT_TRUE(taken);
    q.written(taken->id);
    const auto stuck = q.push("02 0");
    auto waiting = std::async(std::launch::async, [&] { return q.waitWritten(stuck, 1h); });
    q.endWaits();
    ASSERT_EQ(waiting.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(waiting.get());
    auto later = std::async(std::launch::async, [&] { return q.waitWritten(q.push("06 0"), 1h); });
    ASSERT_EQ(later.wait_for(10s), std::future_status::ready);
    EXPECT_FALSE(later.get());
    EXPECT_TRUE(q.waitWritten(written, 1h));
}

}  // namespace
}  // namespace zm
