#pragma once
// One throw-away cluster for the tests of this executable, made on first
// use and removed when they end.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "ThrowawayServer.h"

namespace zm::test {

// The shared server, or nullptr with `why` set when there is none.
ThrowawayServer* sharedServer(std::string& why);

}  // namespace zm::test

// Skips the test, saying why, when PostgreSQL is not installed, unless
// ZM_REQUIRE_POSTGRESQL is set (the test command installs it and sets it);
// fails it when no server could be started.
#define ZM_REQUIRE_SERVER(server)                                                    \
    std::string whyNoServer;                                                         \
    ::zm::test::ThrowawayServer* server = ::zm::test::sharedServer(whyNoServer);     \
    if (!server && !::zm::test::ThrowawayServer::unavailableReason().empty() &&      \
        !std::getenv("ZM_REQUIRE_POSTGRESQL"))                                       \
        GTEST_SKIP() << whyNoServer;                                                 \
    ASSERT_NE(server, nullptr) << "The throw-away server could not be started: " << whyNoServer
