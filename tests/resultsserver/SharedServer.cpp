#include "SharedServer.h"

#include <memory>

namespace zm::test {

namespace {

class ServerEnvironment : public ::testing::Environment {
public:
    void TearDown() override { server.reset(); }
    std::unique_ptr<ThrowawayServer> server;
    std::string failure;
    bool tried = false;
};

ServerEnvironment* environment =
    static_cast<ServerEnvironment*>(::testing::AddGlobalTestEnvironment(new ServerEnvironment));

}  // namespace

ThrowawayServer* sharedServer(std::string& why) {
    if (!environment->tried) {
        environment->tried = true;
        environment->failure = ThrowawayServer::unavailableReason();
        if (environment->failure.empty()) {
            environment->server = std::make_unique<ThrowawayServer>();
            if (std::string e = environment->server->create(); !e.empty()) {
                environment->failure = e;
                environment->server.reset();
            }
        }
    }
    why = environment->failure;
    return environment->server.get();
}

}  // namespace zm::test
