#pragma once
// Why runs wait for the results server, in the few kinds an operator can act
// on: the status bar names the kind, the message says the rest.
#include <string>

namespace zm {

enum class ServerProblem {
    None,
    NoRoute,               // the host cannot be reached or named, or the connection broke
    Refused,               // nothing listens there, or the server turned the connection away
    AuthenticationFailed,  // the role or its password was not accepted
    SchemaTooNew,          // written by a newer program: left alone
    Other,                 // anything else the server said (a missing privilege, a full disk)
};

// "no route", "refused", "authentication failed", "schema too new", "server error"; "" for None.
const char* serverProblemCaption(ServerProblem problem);

// The kind of a failed connection, from libpq's message.
ServerProblem classifyConnectionFailure(const std::string& libpqMessage);

}  // namespace zm
