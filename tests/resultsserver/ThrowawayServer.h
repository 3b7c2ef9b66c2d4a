#pragma once
// A PostgreSQL cluster of the tests' own: initdb into a temp folder, pg_ctl
// on a free loopback port, stopped and removed at the end. The server
// refuses to run as root, so as root (CI) it runs as the system user
// "postgres" the server package creates. No system service is touched.
#include <string>

namespace zm::test {

class ThrowawayServer {
public:
    // `durable`: the server syncs its writes to disk as a production server
    // does (for figures); tests leave it off to spare the machine's disk.
    explicit ThrowawayServer(bool durable = false);
    ~ThrowawayServer();
    ThrowawayServer(const ThrowawayServer&) = delete;
    ThrowawayServer& operator=(const ThrowawayServer&) = delete;

    // Why the tests cannot have a server (binaries missing); empty when they can.
    static std::string unavailableReason();

    // Makes the cluster and starts it; the error, or "" on success.
    std::string create();
    std::string start();
    std::string stop();

    // A fresh empty database, its URI (role "zm", trusted, no password).
    std::string newDatabase();
    // The URI of database `name` as role `user`, with extra URI parameters.
    std::string uri(const std::string& name, const std::string& user = "zm", const std::string& extra = "") const;
    // Runs SQL as the superuser in database `name`; false on failure.
    bool sql(const std::string& name, const std::string& statement) const;
    const std::string& folder() const { return folder_; }
    int port() const { return port_; }

private:
    std::string run(const std::string& command) const;

    std::string folder_, binaries_, asUser_;
    int port_ = 0;
    bool durable_ = false, created_ = false, running_ = false;
    int databases_ = 0;
};

// The role whose password the server checks (all others are trusted).
inline constexpr const char* kCheckedRole = "zm_checked";
inline constexpr const char* kCheckedPassword = "s3cret-Pa55";

}  // namespace zm::test
