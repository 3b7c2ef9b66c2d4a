#include "cli/ResultsOptions.h"

#include <cstdio>
#include <regex>

#include "common/NumberFormat.h"

namespace zm::cli {

void resultsUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: zmeter-cli results list [FILTERS] [--format text|json|csv]\n"
                 "       zmeter-cli results show RUN [--format text|json]\n"
                 "       zmeter-cli results stats [FILTERS] [--by type|batch] [--format text|json]\n"
                 "       zmeter-cli results export --csv FILE|--json FILE [FILTERS]\n"
                 "The results database \"results.sqlite\" of the user folder: every module measured.\n"
                 "  --user-folder DIR    the user folder (default: found as the program finds it)\n"
                 "FILTERS:\n"
                 "  --type T             cooler type\n"
                 "  --batch B            batch (lot)\n"
                 "  --serial S           serial number; a trailing * matches every serial starting so\n"
                 "  --bench HOST         the bench's host name\n"
                 "  --since D, --until D runs started from / up to a date (2026-12-13, whole day for\n"
                 "                       --until) or a UTC time (2026-12-13T10:00:00Z)\n"
                 "  --failed             failed modules only\n"
                 "  --limit N            at most N modules, newest first\n"
                 "Exit codes: 0 done, 1 the database cannot be opened, read or the export written,\n"
                 "2 a usage error, 4 no run with that id (show).\n");
}

std::optional<std::string> normalizedUtcTime(const std::string& text) {
    static const std::regex shape(R"(^(\d{4}-\d{2}-\d{2})(T(\d{2}:\d{2})(:\d{2})?Z?)?$)");
    std::smatch m;
    if (!std::regex_match(text, m, shape)) return std::nullopt;
    if (!m[2].matched) return m[1].str();
    return m[1].str() + "T" + m[3].str() + (m[4].matched ? m[4].str() : ":00") + "Z";
}

std::optional<ResultsOptions> parseResultsOptions(const Args& args) {
    auto usageError = [](const std::string& why) -> std::optional<ResultsOptions> {
        std::fprintf(stderr, "zmeter-cli results: %s\n", why.c_str());
        resultsUsage(stderr);
        return std::nullopt;
    };
    if (args.empty()) return usageError("a command is needed: list, show, stats or export");
    ResultsOptions o;
    const std::string& action = args[0];
    if (action == "list") o.action = ResultsAction::List;
    else if (action == "show") o.action = ResultsAction::Show;
    else if (action == "stats") o.action = ResultsAction::Stats;
    else if (action == "export") o.action = ResultsAction::Export;
    else return usageError("unknown command " + action);

    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        auto value = [&]() -> const std::string& { return args[++i]; };
        if (a == "--user-folder" && hasValue) o.userFolder = value();
        else if (a == "--type" && hasValue) o.filter.coolerType = value();
        else if (a == "--batch" && hasValue) o.filter.batch = value();
        else if (a == "--serial" && hasValue) o.filter.serial = value();
        else if (a == "--bench" && hasValue) o.filter.host = value();
        else if ((a == "--since" || a == "--until") && hasValue) {
            const auto time = normalizedUtcTime(value());
            if (!time) return usageError(a + " takes a date (2026-12-13) or a UTC time (2026-12-13T10:00:00Z)");
            (a == "--since" ? o.filter.since : o.filter.until) = *time;
        } else if (a == "--failed") o.filter.failedOnly = true;
        else if (a == "--limit" && hasValue) {
            const auto n = parseInteger(value());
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
            if (!o.exportPath.empty()) return usageError("export writes one file: --csv or --json");
            o.format = a == "--csv" ? ResultsFormat::Csv : ResultsFormat::Json;
            o.exportPath = value();
            if (o.exportPath.empty()) return usageError(a + " needs a file name");
        } else if (o.action == ResultsAction::Show && o.runId.empty() && !a.starts_with("--")) {
            o.runId = a;
        } else {
            return usageError("unknown option " + a);
        }
    }
    if (o.action == ResultsAction::Show && o.runId.empty()) return usageError("show needs a run id");
    if (o.action == ResultsAction::Export && o.exportPath.empty()) return usageError("export needs --csv FILE or --json FILE");
    return o;
}

}  // namespace zm::cli
