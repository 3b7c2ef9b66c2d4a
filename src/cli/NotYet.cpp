// Subcommands whose implementation has not landed yet. Remove an entry here
// when its own file is added to the build.
#include <cstdio>

#include "cli/Commands.h"

namespace zm::cli {
namespace {
int notYet(const char* name) {
    std::fprintf(stderr, "zmeter-cli %s: not available in this build\n", name);
    return 2;
}
}  // namespace

int runHistory(const Args&) { return notYet("history"); }

}  // namespace zm::cli
