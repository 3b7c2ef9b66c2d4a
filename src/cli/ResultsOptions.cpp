/*
 * Turns the arguments of "zmeter-cli results" into ResultsOptions. The first word picks the
 * action. The loop then takes options in any order; some are accepted only for certain actions,
 * and a bare word becomes the run id, the history file or the server URI depending on the action.
 * Checks after the loop require what each action needs, and --since and --until go through
 * normalizedUtcTime. Every error prints its reason and the usage to stderr and yields nothing.
 */
#include "cli/ResultsOptions.h"

#include <cstdio>
#include <cctype>
#include <string_view>

#include "common/NumberFormat.h"

namespace zm::cli {

void resultsUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: zmeter-cli results list [FILTERS] [--format text|json|csv]\n"
                 "       zmeter-cli results show RUN [--format text|json]\n"
                 "       zmeter-cli results stats [FILTERS] [--by type|batch] [--format text|json]\n"
                 "       zmeter-cli results export --csv FILE|--json FILE [FILTERS]\n"
                 "       zmeter-cli results import HISTORY.txt [--type T] [--batch B]\n"
                 "       zmeter-cli results sync        send the runs waiting for the results server\n"
                 "       zmeter-cli results init-server URI   create the tables on an empty server database\n"
                 "The results database \"results.sqlite\" of the user folder: every module measured;\n"
                 "the lab's results server instead when Parameters.ini names one (ResultsDatabase=).\n"
                 "  --user-folder DIR    the user folder (default: found as the program finds it)\n"
                 "  --results-db URI     the results server (postgresql://user@host:5432/zmeter), never\n"
                 "                       with a password: ~/.pgpass, PGPASSFILE or PGPASSWORD hold it;\n"
                 "                       \"\" reads the bench's own file\n"
                 "FILTERS:\n"
                 "  --type T             cooler type\n"
                 "  --batch B            batch (lot)\n"
                 "  --serial S           serial number; a trailing * matches every serial starting so\n"
                 "  --bench HOST         the bench's host name\n"
                 "  --since D, --until D runs started from / up to a date (2026-12-13, whole day for\n"
                 "                       --until) or a UTC time (2026-12-13T10:00:00Z)\n"
                 "  --failed             failed modules only\n"
                 "  --limit N            at most N modules, newest first\n"
                 "import reads a history text file into the database, one run per block, marked\n"
                 "imported; --type names the cooler type instead of the block titles, --batch the\n"
                 "batch. A file imported again adds nothing.\n"
                 "Exit codes: 0 done, 1 the database cannot be opened, read or written or the export\n"
                 "written, 2 a usage error, 3 the history file cannot be read or is no history file,\n"
                 "4 no run with that id (show).\n");
}

namespace {

// `text` at `at` has the shape of `pattern`, where "9" stands for a digit and
// any other character for itself.
bool shaped(const std::string& text, std::size_t at, std::string_view pattern) {
    // The length is checked first, so the loop never reads past the end of `text`. For example,
    // "2026-12-13" at 0 fits "9999-99-99".
    if (text.size() < at + pattern.size()) return false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = text[at + i];
        if (pattern[i] == '9' ? !std::isdigit(static_cast<unsigned char>(c)) : c != pattern[i]) return false;
    }
    return true;
}

}  // namespace

// Checks the digit pattern only, not calendar ranges. "2026-12-13T10:00" becomes
// "2026-12-13T10:00:00Z", "…T10:00:00Z" and "…T10:00:00" both end as "…T10:00:00Z", and
// "2026-12-13 10:00" gives nothing.
std::optional<std::string> normalizedUtcTime(const std::string& text) {
    if (!shaped(text, 0, "9999-99-99")) return std::nullopt;
    // A bare date is returned unchanged, with no time added.
    if (text.size() == 10) return text;
    if (!shaped(text, 10, "T99:99")) return std::nullopt;
    // The shape check at offset 10 guarantees at least 16 characters, so substr(16) is in range.
    std::string rest = text.substr(16);
    // Only one trailing 'Z' is dropped, and it is added back below, so times with and without the
    // Z end the same.
    if (!rest.empty() && rest.back() == 'Z') rest.pop_back();
    if (rest.empty()) return text.substr(0, 16) + ":00Z";
    if (rest.size() == 3 && shaped(rest, 0, ":99")) return text.substr(0, 16) + rest + "Z";
    return std::nullopt;
}

std::optional<ResultsOptions> parseResultsOptions(const Args& args) {
    auto usageError = [](const std::string& why) -> std::optional<ResultsOptions> {
        std::fprintf(stderr, "zmeter-cli results: %s\n", why.c_str());
        resultsUsage(stderr);
        return std::nullopt;
    };
    if (args.empty()) return usageError("a command is needed: list, show, stats, export, import, sync or init-server");
    ResultsOptions o;
    const std::string& action = args[0];
    if (action == "list") o.action = ResultsAction::List;
    else if (action == "show") o.action = ResultsAction::Show;
    else if (action == "stats") o.action = ResultsAction::Stats;
    else if (action == "export") o.action = ResultsAction::Export;
    else if (action == "import") o.action = ResultsAction::Import;
    else if (action == "sync") o.action = ResultsAction::Sync;
    else if (action == "init-server") o.action = ResultsAction::InitServer;
    else return usageError("unknown command " + action);

    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        // value() advances i, so the loop skips the consumed value. It is called only after
        // hasValue was checked.
        auto value = [&]() -> const std::string& { return args[++i]; };
        if (a == "--user-folder" && hasValue) o.userFolder = value();
        else if (a == "--results-db" && hasValue) o.resultsDb = value();
        else if (o.action == ResultsAction::InitServer && !o.resultsDb && !a.starts_with("--")) o.resultsDb = a;
        else if (a == "--type" && hasValue) o.filter.coolerType = value();
        else if (a == "--batch" && hasValue) o.filter.batch = value();
        else if (a == "--serial" && hasValue) o.filter.serial = value();
        else if (a == "--bench" && hasValue) o.filter.host = value();
        else if ((a == "--since" || a == "--until") && hasValue) {
            // The value is consumed before it is checked, so an error names the option and not its
            // value.
            const auto time = normalizedUtcTime(value());
            if (!time) return usageError(a + " takes a date (2026-12-13) or a UTC time (2026-12-13T10:00:00Z)");
            (a == "--since" ? o.filter.since : o.filter.until) = *time;
        } else if (a == "--failed") o.filter.failedOnly = true;
        else if (a == "--limit" && hasValue) {
            const auto n = parseInteger(value());
            // The upper bound keeps the value within int for the cast below.
            if (!n || *n < 1 || *n > 1000000000) return usageError("--limit takes a number of modules, 1 or more");
            o.filter.limit = static_cast<int>(*n);
        } else if (a == "--format" && hasValue) {
            const std::string& f = value();
            if (f == "text") o.format = ResultsFormat::Text;
            else if (f == "json") o.format = ResultsFormat::Json;
            else if (f == "csv" && o.action == ResultsAction::List) o.format = ResultsFormat::Csv;
            else return usageError("unknown format " + f);
        } else if (a == "--by" && hasValue && o.action == ResultsAction::Stats) {
            const std::string& by = value();
            if (by == "type") o.by = StatisticsGroup::CoolerType;
            else if (by == "batch") o.by = StatisticsGroup::Batch;
            else return usageError("--by takes type or batch");
        } else if ((a == "--csv" || a == "--json") && hasValue && o.action == ResultsAction::Export) {
            // A second --csv or --json is rejected, because export writes one file.
            if (!o.exportPath.empty()) return usageError("export writes one file: --csv or --json");
            o.format = a == "--csv" ? ResultsFormat::Csv : ResultsFormat::Json;
            o.exportPath = value();
            // An empty file name such as --csv "" is rejected here.
            if (o.exportPath.empty()) return usageError(a + " needs a file name");
        } else if (o.action == ResultsAction::Show && o.runId.empty() && !a.starts_with("--")) {
            o.runId = a;
        } else if (o.action == ResultsAction::Import && o.historyFile.empty() && !a.starts_with("--")) {
            o.historyFile = a;
        } else {
            return usageError("unknown option " + a);
        }
    }
    // These checks run after the loop, so a required argument may come anywhere among the options.
    if (o.action == ResultsAction::Show && o.runId.empty()) return usageError("show needs a run id");
    if (o.action == ResultsAction::InitServer && (!o.resultsDb || o.resultsDb->empty()))
        return usageError("init-server needs the server's URI");
    if (o.action == ResultsAction::Export && o.exportPath.empty()) return usageError("export needs --csv FILE or --json FILE");
    if (o.action == ResultsAction::Import) {
        if (o.historyFile.empty()) return usageError("import needs a history file");
        const ModuleFilter& f = o.filter;
        // Import accepts only --type and --batch, the only filter fields importHistory passes on.
        if (f.serial || f.host || f.since || f.until || f.failedOnly || f.limit)
            return usageError("import takes --type and --batch only");
    }
    return o;
}

}  // namespace zm::cli
