/*
 * Vets and describes a results server address with libpq's own connection-string parser, so URI
 * and key=value forms are read the same way. checkedServerAddress refuses an empty address, one
 * libpq cannot parse, and one that carries a password. describeServer builds a short
 * user@host:port/database text from the parsed keywords. Both functions parse afresh on each call,
 * and the deleter hands libpq's option array back to PQconninfoFree.
 */
#include "resultsserver/ServerAddress.h"

#include <libpq-fe.h>

#include <memory>

namespace zm {

namespace {

struct OptionsDeleter {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

// The parsed address; empty when it does not parse.
Options parse(const std::string& address) {
    char* error = nullptr;
    // On a parse error PQconninfoParse gives null and sets error, so the returned Options is
    // empty.
    Options options(PQconninfoParse(address.c_str(), &error));
    // libpq's message may quote the address, and so a password in it: it is
    // never passed on.
    PQfreemem(error);
    return options;
}

std::string valueOf(const Options& options, const char* keyword) {
    // libpq ends the array with an entry whose keyword is null. A keyword present without a value
    // gives empty text, like an absent keyword.
    for (const PQconninfoOption* o = options.get(); o && o->keyword; ++o)
        if (std::string(o->keyword) == keyword && o->val) return o->val;
    return {};
}

}  // namespace

Result<std::string> checkedServerAddress(const std::string& address) {
    if (address.empty()) return Result<std::string>::failure("The results server address is empty");
    const Options options = parse(address);
    if (!options)
        return Result<std::string>::failure(
            "The results server address cannot be read: give a URI such as postgresql://user@host:5432/zmeter "
            "or a libpq key=value string");
    // Testing the parsed keyword catches a password given in either form.
    if (!valueOf(options, "password").empty())
        return Result<std::string>::failure(std::string("The results server address holds a password, which is not kept "
                                                        "with the program's settings: remove it and ") +
                                            kWherePasswordsGo);
    // The address is passed on exactly as given, not rebuilt from the parsed options.
    return address;
}

std::string describeServer(const std::string& address) {
    const Options options = parse(address);
    if (!options) return "(an address that cannot be read)";
    const std::string service = valueOf(options, "service");
    const std::string user = valueOf(options, "user");
    // host wins over hostaddr when both are given.
    const std::string host = valueOf(options, "host").empty() ? valueOf(options, "hostaddr") : valueOf(options, "host");
    const std::string port = valueOf(options, "port");
    const std::string database = valueOf(options, "dbname");
    std::string text;
    if (!user.empty()) text += user + "@";
    text += host.empty() ? "localhost" : host;
    if (!port.empty()) text += ":" + port;
    if (!database.empty()) text += "/" + database;
    if (!service.empty()) text += " (service " + service + ")";
    return text;
}

}  // namespace zm
