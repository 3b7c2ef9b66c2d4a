/*
 * Runs a throwaway PostgreSQL cluster for tests by shelling out to the initdb, pg_ctl and psql
 * tools found under /usr/lib/postgresql. create() makes a temp folder, picks a free loopback port,
 * initialises the cluster, writes its pg_hba.conf, starts the server and adds the checked role.
 * start() and stop() wrap pg_ctl and change running_ only on success. The server tools run through
 * run(), which prefixes runuser when root and appends their output to the folder's commands.log.
 * The destructor stops a running server and deletes the folder.
 */
#include "ThrowawayServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "results/StoredRun.h"

namespace zm::test {

namespace fs = std::filesystem;

namespace {

// Returns the bin folder of the first version directory the iterator yields that holds all three
// tools; empty when none does or the directory cannot be listed.
std::string findBinaries() {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const fs::path bin = entry.path() / "bin";
        if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") && fs::exists(bin / "psql")) return bin.string();
    }
    return {};
}

// A port nothing listens on now: the system picks one for a socket of ours.
int freeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    int port = 0;
    // On a failed bind or getsockname the port stays 0; closing the socket frees the port for the
    // server.
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(s);
    return port;
}

}  // namespace

std::string ThrowawayServer::unavailableReason() {
    if (findBinaries().empty())
        return "PostgreSQL's server binaries are not installed (/usr/lib/postgresql/*/bin/initdb): the server tests "
               "are skipped; scripts/install-deps.sh installs them";
    // As root the server must run as "postgres"; `id -u` exits non-zero when that user does not
    // exist.
    if (::geteuid() == 0 && std::system("id -u postgres >/dev/null 2>&1") != 0)
        return "running as root without the system user \"postgres\" to run the server as";
    return {};
}

ThrowawayServer::ThrowawayServer(bool durable) : binaries_(findBinaries()), durable_(durable) {
    if (::geteuid() == 0) asUser_ = "runuser -u postgres -- ";
}

ThrowawayServer::~ThrowawayServer() {
    if (running_) (void)stop();
    if (!folder_.empty()) fs::remove_all(folder_);
}

std::string ThrowawayServer::run(const std::string& command) const {
    // The log is appended to, so a failure message carries the output of every earlier command
    // too.
    const std::string line = asUser_ + command + " >>" + folder_ + "/commands.log 2>&1";
    if (std::system(line.c_str()) == 0) return {};
    std::ifstream log(folder_ + "/commands.log");
    std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    return "failed: " + command + "\n" + text;
}

std::string ThrowawayServer::create() {
    folder_ = (fs::temp_directory_path() / ("zm-pg-" + newRunId().substr(0, 8))).string();
    fs::create_directories(folder_);
    // Handing the folder to postgres lets initdb, running as that user, write into it.
    if (!asUser_.empty() && std::system(("chown postgres " + folder_).c_str()) != 0) return "cannot give the folder to postgres";
    port_ = freeLoopbackPort();
    if (std::string e = run(binaries_ + "/initdb -D " + folder_ + "/data -A trust -U zm -E UTF8 --no-locale"); !e.empty())
        return e;
    // The checked role's connections need its password; all others are trusted.
    {
        // Written after initdb, which creates this file; PostgreSQL takes the first matching line,
        // so the scram line must precede the trust line.
        std::ofstream hba(folder_ + "/data/pg_hba.conf", std::ios::trunc);
        hba << "host all " << kCheckedRole << " 127.0.0.1/32 scram-sha-256\n"
            << "host all all 127.0.0.1/32 trust\n"
            << "local all all trust\n";
    }
    created_ = true;
    if (std::string e = start(); !e.empty()) return e;
    if (!sql("postgres", std::string("CREATE ROLE ") + kCheckedRole + " LOGIN SUPERUSER PASSWORD '" + kCheckedPassword + "'"))
        return "cannot create the checked role";
    return {};
}

std::string ThrowawayServer::start() {
    // -w waits until the server accepts connections, -k puts its Unix socket in the folder, and
    // fsync is off unless durable.
    const std::string e = run(binaries_ + "/pg_ctl -D " + folder_ + "/data -l " + folder_ + "/server.log -w -o \"-p " +
                              std::to_string(port_) + " -k " + folder_ + " -c listen_addresses=127.0.0.1" + (durable_ ? "" : " -c fsync=off") +
                              "\" start");
    if (e.empty()) running_ = true;
    return e;
}

std::string ThrowawayServer::stop() {
    const std::string e = run(binaries_ + "/pg_ctl -D " + folder_ + "/data -m fast -w stop");
    if (e.empty()) running_ = false;
    return e;
}

std::string ThrowawayServer::newDatabase() {
    // Names run t1, t2, and so on; an empty string signals failure.
    const std::string name = "t" + std::to_string(++databases_);
    if (!sql("postgres", "CREATE DATABASE " + name)) return {};
    return uri(name);
}

std::string ThrowawayServer::uri(const std::string& name, const std::string& user, const std::string& extra) const {
    return "postgresql://" + user + "@127.0.0.1:" + std::to_string(port_) + "/" + name + (extra.empty() ? "" : "?" + extra);
}

bool ThrowawayServer::sql(const std::string& name, const std::string& statement) const {
    const std::string path = folder_ + "/statement.sql";
    {
        std::ofstream file(path, std::ios::trunc);
        file << statement << ";\n";
    }
    // Opened up so psql running as postgres can read the file.
    fs::permissions(path, fs::perms::all);
    // ON_ERROR_STOP makes psql exit non-zero on an SQL error, which run() reports; -X skips any
    // psqlrc.
    return run(binaries_ + "/psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p " + std::to_string(port_) + " -U zm -d " + name +
               " -f " + path).empty();
}

}  // namespace zm::test
