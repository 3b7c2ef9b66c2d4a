#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "results/ResultsSchema.h"
#include "resultsserver/Backoff.h"
#include "resultsserver/PostgresConnection.h"
#include "resultsserver/PostgresSchema.h"
#include "resultsserver/ResultsForwarder.h"
#include "resultsserver/ServerAddress.h"
#include "resultsserver/SqlText.h"

namespace zm {
namespace {

// An address with a password is refused, says where passwords go and never
// repeats the password.
TEST(ServerAddress, APasswordInTheAddressIsRefusedWithoutRepeatingIt) {
    const char* withPassword[] = {
        "postgresql://lab:Hunter2-x@db.lab:5432/zmeter",
        "postgres://lab:Hunter2-x@db.lab/zmeter?sslmode=require",
        "postgresql://lab@db.lab/zmeter?password=Hunter2-x",
        "host=db.lab dbname=zmeter user=lab password=Hunter2-x",
        "host=db.lab password='Hunter2-x' dbname=zmeter",
    };
    for (const char* address : withPassword) {
        const auto checked = checkedServerAddress(address);
        ASSERT_FALSE(checked.ok()) << address;
        EXPECT_NE(checked.error().find("~/.pgpass"), std::string::npos) << checked.error();
        EXPECT_NE(checked.error().find("PGPASSWORD"), std::string::npos) << checked.error();
        EXPECT_EQ(checked.error().find("Hunter2"), std::string::npos) << checked.error();
        EXPECT_EQ(describeServer(address).find("Hunter2"), std::string::npos) << describeServer(address);
    }
}

TEST(ServerAddress, AddressesWithoutAPasswordAreTakenAndDescribed) {
    struct Case {
        const char* address;
        const char* described;
    };
    const Case cases[] = {
        {"postgresql://lab@db.lab:5432/zmeter", "lab@db.lab:5432/zmeter"},
        {"postgresql://db.lab/zmeter?sslmode=verify-full", "db.lab/zmeter"},
        {"host=10.0.0.5 port=5433 dbname=results user=bench7 sslmode=require", "bench7@10.0.0.5:5433/results"},
        {"service=lab", "localhost (service lab)"},
    };
    for (const Case& c : cases) {
        const auto checked = checkedServerAddress(c.address);
        ASSERT_TRUE(checked.ok()) << c.address << ": " << checked.error();
        EXPECT_EQ(checked.value(), c.address);
        EXPECT_EQ(describeServer(c.address), c.described);
    }
    EXPECT_FALSE(checkedServerAddress("").ok());
    EXPECT_FALSE(checkedServerAddress("postgresql://lab@db.lab/zmeter?nosuchoption=1").ok());
}

TEST(NumberedPlaceholders, EachMarkOutsideQuotesIsNumberedInOrder) {
    EXPECT_EQ(numberedPlaceholders("SELECT a FROM t WHERE b = ? AND c < ?"), "SELECT a FROM t WHERE b = $1 AND c < $2");
    EXPECT_EQ(numberedPlaceholders("SELECT '?', \"?\" WHERE x = ?"), "SELECT '?', \"?\" WHERE x = $1");
    EXPECT_EQ(numberedPlaceholders("SELECT 1"), "SELECT 1");
}

TEST(ConnectionFailure, LibpqMessagesAreSortedIntoKinds) {
    struct Case {
        const char* message;
        ServerProblem problem;
    };
    const Case cases[] = {
        {"connection to server at \"127.0.0.1\", port 1 failed: Connection refused", ServerProblem::Refused},
        {"FATAL:  password authentication failed for user \"lab\"", ServerProblem::AuthenticationFailed},
        {"fe_sendauth: no password supplied", ServerProblem::AuthenticationFailed},
        {"FATAL:  no pg_hba.conf entry for host \"10.1.1.1\"", ServerProblem::AuthenticationFailed},
        {"could not translate host name \"db.lab\" to address: Name or service not known", ServerProblem::NoRoute},
        {"connection to server at \"10.9.9.9\", port 5432 failed: No route to host", ServerProblem::NoRoute},
        {"timeout expired", ServerProblem::NoRoute},
        {"FATAL:  database \"zmeter\" does not exist", ServerProblem::Refused},
    };
    for (const Case& c : cases) EXPECT_EQ(classifyConnectionFailure(c.message), c.problem) << c.message;
}

// Numbers travel as text; the text must read back as the very same double.
TEST(SqlText, NumbersRoundTripExactly) {
    const double values[] = {0.0, -0.0, 1.0735, 2.6e-3, 1.5e-6, 66.5, -12.5, 1e300, 4.9e-324, 0.1 + 0.2,
                             std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const double v : values) {
        const auto back = sqltext::number(sqltext::of(std::optional<double>(v)));
        ASSERT_TRUE(back.has_value()) << v;
        EXPECT_EQ(*back, v);
        EXPECT_EQ(std::signbit(*back), std::signbit(v));
    }
    EXPECT_TRUE(std::isnan(*sqltext::number(sqltext::of(std::optional<double>(std::nan(""))))));
    EXPECT_FALSE(sqltext::of(std::optional<double>()).has_value());
    EXPECT_EQ(sqltext::flag(sqltext::of(std::optional<bool>(false))), std::optional<bool>(false));
    EXPECT_EQ(sqltext::flag(sqltext::of(std::optional<bool>(true))), std::optional<bool>(true));
}

// Both engines must hold the same schema versions: a step added to one and
// not the other would let a server and a file disagree on what "version N" is.
TEST(PostgresSchema, HasAStepForEveryStepOfTheFile) {
    EXPECT_EQ(currentPostgresSchemaVersion(), currentResultsSchemaVersion());
}

TEST(Backoff, DoublesUpToTheLongestAndStartsAgainAfterASuccess) {
    using std::chrono::seconds;
    Backoff backoff(seconds(1), seconds(60));
    const seconds expected[] = {seconds(1), seconds(2), seconds(4), seconds(8), seconds(16), seconds(32), seconds(60), seconds(60)};
    for (const seconds e : expected) EXPECT_EQ(backoff.next(), e);
    backoff.reset();
    EXPECT_EQ(backoff.next(), seconds(1));
}

TEST(ForwardStatus, TheStatusBarSaysHowManyWaitAndWhy) {
    ForwardStatus status;
    EXPECT_EQ(waitingCaption(status), "");
    EXPECT_EQ(closingNote(status), "");
    status.waiting = 3;
    status.problem = ServerProblem::AuthenticationFailed;
    status.message = "FATAL: password authentication failed for user \"lab\"";
    EXPECT_EQ(waitingCaption(status), "Results: 3 waiting for server");
    EXPECT_EQ(waitingReason(status), "authentication failed: FATAL: password authentication failed for user \"lab\"");
    EXPECT_NE(closingNote(status).find("3 runs wait"), std::string::npos);
    const std::pair<ServerProblem, const char*> captions[] = {{ServerProblem::NoRoute, "no route"},
                                                              {ServerProblem::Refused, "refused"},
                                                              {ServerProblem::SchemaTooNew, "schema too new"}};
    for (const auto& [problem, caption] : captions) EXPECT_STREQ(serverProblemCaption(problem), caption);
}

}  // namespace
}  // namespace zm
