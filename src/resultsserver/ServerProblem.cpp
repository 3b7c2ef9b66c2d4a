/*
 * Gives the short caption for each problem kind, and sorts a failed connection into a kind by
 * searching libpq's message for known phrases.
 */
#include "resultsserver/ServerProblem.h"

#include <array>
#include <string_view>

namespace zm {

const char* serverProblemCaption(ServerProblem problem) {
    switch (problem) {
    case ServerProblem::None: return "";
    case ServerProblem::NoRoute: return "no route";
    case ServerProblem::Refused: return "refused";
    case ServerProblem::AuthenticationFailed: return "authentication failed";
    case ServerProblem::SchemaTooNew: return "schema too new";
    case ServerProblem::Other: return "server error";
    }
    // Reached only by a value outside the enumerators, such as an integer cast to ServerProblem.
    return "server error";
}

ServerProblem classifyConnectionFailure(const std::string& message) {
    struct Sign {
        std::string_view text;
        ServerProblem problem;
    };
    // libpq's and the server's own phrases (C locale); the first that
    // appears decides.
    static constexpr std::array<Sign, 12> signs{{
        {"password authentication failed", ServerProblem::AuthenticationFailed},
        {"no password supplied", ServerProblem::AuthenticationFailed},
        {"authentication failed", ServerProblem::AuthenticationFailed},
        {"no pg_hba.conf entry", ServerProblem::AuthenticationFailed},
        {"Connection refused", ServerProblem::Refused},
        {"does not exist", ServerProblem::Refused},  // the database or role
        {"too many clients", ServerProblem::Refused},
        {"the database system is", ServerProblem::Refused},  // starting up, shutting down
        {"No route to host", ServerProblem::NoRoute},
        {"Network is unreachable", ServerProblem::NoRoute},
        {"could not translate host name", ServerProblem::NoRoute},
        {"timeout expired", ServerProblem::NoRoute},
    }};
    // The table is scanned in order, and the first phrase found anywhere in the message wins. For
    // example, "FATAL: database \"zmeter\" does not exist" gives Refused. The search is
    // case-sensitive, so a message in another language matches no phrase.
    for (const Sign& sign : signs)
        if (message.find(sign.text) != std::string::npos) return sign.problem;
    // A message that matches no phrase counts as NoRoute.
    return ServerProblem::NoRoute;
}

}  // namespace zm
