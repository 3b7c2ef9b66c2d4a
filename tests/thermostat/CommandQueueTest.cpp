#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
}  // namespace zm
