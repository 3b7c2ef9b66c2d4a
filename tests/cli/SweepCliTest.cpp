// zmeter-cli sweep end to end on the simulated bench: a Z-meter whose
// fixture sits on the simulated thermostat, time-scaled so that a run over
// three set points takes seconds. The workbook is read back with unzip and
// the PDF rendered with pdftoppm.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "Json.h"

namespace zm::test {
namespace {

using namespace std::chrono_literals;

// The bench at time scale 25 with 10 s measurements: the approach, the 30 s
// reached rule, the settle time and the two polarities take seconds of real
// time, and a sanitizer build on a busy machine still keeps up with the
// instrument's stream.
std::vector<std::string> benchArgs(std::vector<std::string> more) {
    std::vector<std::string> args = {"sweep", "--simulate", "--time-scale", "25", "--time", "10", "--simulate-modules",
                                     "5-9", "--stabilization", "30", "--format", "json"};
    args.insert(args.end(), more.begin(), more.end());
    return args;
}

// Output of a shell command, and whether it succeeded.
struct Shell {
    int status = -1;
    std::string out;
};
Shell shell(const std::string& command) {
    Shell result;
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p) return result;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) result.out.append(buffer, n);
    result.status = ::pclose(p);
    return result;
}

std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// The numbers of a worksheet by row (from 1) and column letter.
std::map<int, std::map<std::string, double>> sheetNumbers(const std::string& xml) {
    std::map<int, std::map<std::string, double>> cells;
    static const std::regex cell(R"re(<c r="([A-Z]+)(\d+)"([^>]*)><v>([^<]*)</v></c>)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m[3].str().find("t=") != std::string::npos) continue;  // shared strings and booleans
        cells[std::stoi(m[2])][m[1]] = std::stod(m[4]);
    }
    return cells;
}

TEST(SweepCliTest, ThreeSetPointsOnFiveChannelsGiveTheReportsOfTheJson) {
    ScratchFolder folder;
    const std::string xlsx = folder.file("report.xlsx"), pdf = folder.file("report.pdf");
    const std::string thermostatLog = folder.file("thermostat.log");
    // Given out of order: the run keeps the order given, as the window runs
    // the list of the settings file. (The simulated thermostat holds 25 °C
    // as its set point before the run, so 21 is sent for certain.)
    const CliResult run = runCli(benchArgs({"--setpoints", "35,21,30", "--report-xlsx", xlsx, "--report-pdf", pdf,
                                            "--sim-thermostat-log", thermostatLog}),
                                 folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Set point 2 of 3 (21.00 °C)"), std::string::npos) << run.err;
    const auto json = parseJson(run.out);
    ASSERT_TRUE(json) << run.out;
    EXPECT_TRUE((*json)["completed"].boolean());

    const auto& setPoints = (*json)["setPoints"].array();
    ASSERT_EQ(setPoints.size(), 3u);
    std::vector<double> ambients;
    for (std::size_t i = 0; i < 3; ++i) {
        const Json& sp = setPoints[i];
        SCOPED_TRACE(i);
        EXPECT_DOUBLE_EQ(sp["setPoint"].number(), (std::vector<double>{35, 21, 30})[i]);
        EXPECT_TRUE(sp["measured"].boolean());
        EXPECT_EQ(sp["state"].number(), -1);
        EXPECT_EQ(sp["ended"].text(), "finished");
        // The fixture sits on the thermostat: measured at the set point.
        ASSERT_TRUE(sp["ambient"].optionalNumber());
        EXPECT_NEAR(sp["ambient"].number(), sp["setPoint"].number(), 0.3);
        ambients.push_back(sp["ambient"].number());
        EXPECT_EQ(sp["channels"].array().size(), 5u);
    }

    // Five channels of three rows each, TSet the ambient of their set point.
    const auto& rows = (*json)["results"].array();
    ASSERT_EQ(rows.size(), 15u);
    std::map<int, std::vector<double>> tsetsByChannel;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]["ID"].number(), static_cast<double>(i + 1));
        tsetsByChannel[static_cast<int>(rows[i]["Channel"].number())].push_back(rows[i]["TSet"].number());
    }
    ASSERT_EQ(tsetsByChannel.size(), 5u);
    EXPECT_EQ(tsetsByChannel.begin()->first, 5);
    for (const auto& [channel, tsets] : tsetsByChannel) {
        SCOPED_TRACE(channel);
        ASSERT_EQ(tsets.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(tsets[i], ambients[i], 0.005);
    }
    // The modules' resistance rises with the temperature, 0.4 to 0.5 % per
    // K (R is referred to the ambient, and has two decimals here), and
    // their time constant changes with it, slowly.
    std::map<int, std::vector<const Json*>> rowsByChannel;
    for (const Json& r : rows) rowsByChannel[static_cast<int>(r["Channel"].number())].push_back(&r);
    for (const auto& [channel, byRun] : rowsByChannel) {
        SCOPED_TRACE(channel);
        ASSERT_EQ(byRun.size(), 3u);
        const Json &coldest = *byRun[1], &warmest = *byRun[0];  // 21 and 35 °C
        const double kelvins = warmest["TSet"].number() - coldest["TSet"].number();
        ASSERT_GT(kelvins, 10.0);
        const double perK = (warmest["R"].number() - coldest["R"].number()) / kelvins / coldest["R"].number();
        EXPECT_GT(perK, 0.0035);
        EXPECT_LT(perK, 0.0055);
        EXPECT_GT(warmest["Tau"].number(), coldest["Tau"].number());
        EXPECT_LT(warmest["Tau"].number(), 1.1 * coldest["Tau"].number());
    }

    // The thermostat was sent each set point, started, and stopped at the end.
    const std::string commands = readBytes(thermostatLog);
    for (const char* sent : {"08 21.00", "08 30.00", "08 35.00", "06 1"}) EXPECT_NE(commands.find(sent), std::string::npos) << sent;
    EXPECT_LT(commands.find("08 35.00"), commands.find("08 21.00"));
    EXPECT_LT(commands.find("08 21.00"), commands.find("08 30.00"));
    ASSERT_NE(commands.rfind("06 0"), std::string::npos) << commands;
    EXPECT_GT(commands.rfind("06 0"), commands.find("08 30.00"));

    // Four native charts of five named series each.
    const Shell listing = shell("unzip -Z1 '" + xlsx + "'");
    ASSERT_EQ(listing.status, 0);
    for (int k = 1; k <= 4; ++k)
        EXPECT_NE(listing.out.find("xl/charts/chart" + std::to_string(k) + ".xml"), std::string::npos) << listing.out;
    EXPECT_EQ(listing.out.find("xl/charts/chart5.xml"), std::string::npos);
    std::set<std::string> titles;
    for (int k = 1; k <= 4; ++k) {
        const std::string chart = shell("unzip -p '" + xlsx + "' xl/charts/chart" + std::to_string(k) + ".xml").out;
        SCOPED_TRACE(k);
        EXPECT_EQ(count(chart, "<c:ser>"), 5u);
        EXPECT_NE(chart.find("<c:scatterChart>"), std::string::npos);
        for (int ch = 5; ch <= 9; ++ch) EXPECT_NE(chart.find("Channel " + std::to_string(ch)), std::string::npos);
        for (const char* t : {"Resistance", "dTmax", "Z", "Time const"})
            if (chart.find(std::string("<a:t>") + t + "</a:t>") != std::string::npos) titles.insert(t);
    }
    EXPECT_EQ(titles, (std::set<std::string>{"Resistance", "dTmax", "Z", "Time const"}));

    // The "History" sheet holds the numbers of the JSON, row by row.
    const std::string workbook = shell("unzip -p '" + xlsx + "' xl/workbook.xml").out;
    ASSERT_NE(workbook.find(R"(<sheet name="History" sheetId="2")"), std::string::npos) << workbook;
    ASSERT_NE(workbook.find(R"(<sheet name="Channels" sheetId="3")"), std::string::npos) << workbook;
    const auto history = sheetNumbers(shell("unzip -p '" + xlsx + "' xl/worksheets/sheet2.xml").out);
    ASSERT_EQ(history.size(), 15u);
    std::map<int, std::map<std::string, double>> byId;
    for (const auto& [row, cells] : history) byId[static_cast<int>(cells.at("A"))] = cells;
    for (const Json& r : rows) {
        const int id = static_cast<int>(r["ID"].number());
        SCOPED_TRACE(id);
        ASSERT_TRUE(byId.count(id));
        const auto& cells = byId[id];
        EXPECT_EQ(cells.at("B"), r["Channel"].number());
        const char* columns[] = {"C", "D", "E", "F", "G"};
        const char* fields[] = {"TSet", "R", "DeltaT", "Z", "Tau"};
        for (int f = 0; f < 5; ++f) EXPECT_NEAR(cells.at(columns[f]), r[fields[f]].number(), 1e-9) << fields[f];
    }

    // The PDF renders.
    const Shell render = shell("pdftoppm -r 20 -png '" + pdf + "' '" + folder.file("page") + "' && ls '" +
                               folder.path() + "'");
    EXPECT_EQ(render.status, 0);
    EXPECT_NE(render.out.find("page-1.png"), std::string::npos) << render.out;
}

// Unsets an environment variable for the life of the object.
class WithoutEnvironmentVariable {
public:
    explicit WithoutEnvironmentVariable(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) saved_ = value;
        ::unsetenv(name);
    }
    ~WithoutEnvironmentVariable() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
    }
    WithoutEnvironmentVariable(const WithoutEnvironmentVariable&) = delete;
    WithoutEnvironmentVariable& operator=(const WithoutEnvironmentVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Lines of `text` that do not begin with `prefix`.
std::vector<std::string> linesNotBeginningWith(const std::string& text, const std::string& prefix) {
    std::vector<std::string> others;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(prefix, 0) != 0) others.push_back(line);
    return others;
}

// The text output says how each set point's measurement ended, in words;
// the state's number is the JSON's.
TEST(SweepCliTest, TheTextSaysInWordsHowEachSetPointEnded) {
    ScratchFolder folder;
    const CliResult run = runCli(benchArgs({"--setpoints", "25", "--format", "text"}), folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Set point 25.00: finished, ambient "), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("state"), std::string::npos) << run.out;
}

// Where Qt finds no runtime folder (a root shell, a service) it says so on
// stderr while the PDF's drawing starts: the tool's stderr carries only its
// own messages, here the progress lines.
TEST(SweepCliTest, WritingThePdfReportAddsNothingToStderr) {
    ScratchFolder folder;
    const std::string pdf = folder.file("report.pdf");
    const WithoutEnvironmentVariable noRuntimeFolder("XDG_RUNTIME_DIR");
    const CliResult run = runCli(benchArgs({"--setpoints", "25", "--report-pdf", pdf}), folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(fileExists(pdf));
    EXPECT_NE(run.err.find("Set point 1 of 1"), std::string::npos) << run.err;
    EXPECT_TRUE(linesNotBeginningWith(run.err, "Set point 1 of 1 ").empty()) << run.err;
}

TEST(SweepCliTest, ASignalStopsTheThermostatAndKeepsWhatWasMeasured) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        ScratchFolder folder;
        const std::string xlsx = folder.file("report.xlsx"), thermostatLog = folder.file("thermostat.log");
        const CliResult run = runCliAndSignal(
            benchArgs({"--setpoints", "25,30", "--report-xlsx", xlsx, "--sim-thermostat-log", thermostatLog}), folder,
            "Set point 2 of 2", signal);
        EXPECT_EQ(run.exitCode, 128 + signal) << run.err;
        EXPECT_NE(run.err.find("interrupted by signal"), std::string::npos) << run.err;
        const auto json = parseJson(run.out);
        ASSERT_TRUE(json) << run.out;
        EXPECT_FALSE((*json)["completed"].boolean());
        const auto& setPoints = (*json)["setPoints"].array();
        ASSERT_EQ(setPoints.size(), 2u);
        EXPECT_TRUE(setPoints[0]["measured"].boolean());
        EXPECT_FALSE(setPoints[1]["measured"].boolean());
        EXPECT_EQ((*json)["results"].array().size(), 5u);

        // Stopped after the second set point was sent.
        const std::string commands = readBytes(thermostatLog);
        ASSERT_NE(commands.find("08 30.00"), std::string::npos) << commands;
        EXPECT_GT(commands.rfind("06 0"), commands.find("08 30.00")) << commands;
        // The rows collected went into the workbook.
        const auto history = sheetNumbers(shell("unzip -p '" + xlsx + "' xl/worksheets/sheet2.xml").out);
        EXPECT_EQ(history.size(), 5u);
    }
}

// Two signals close together end the program at once (the second is not
// caught), while set point 2 is measured: set point 1 was already printed
// and the report already held its rows.
TEST(SweepCliTest, AKillDuringTheSecondSetPointKeepsTheFirstOnStdoutAndInTheReport) {
    ScratchFolder folder;
    const std::string xlsx = folder.file("report.xlsx");
    std::vector<std::string> args = benchArgs({"--setpoints", "25,30", "--report-xlsx", xlsx});
    std::replace(args.begin(), args.end(), std::string("json"), std::string("text"));  // line by line
    const auto measuringSecond = [](const std::string& err) {
        const std::size_t second = err.find("Set point 2 of 2");
        return second != std::string::npos && err.find(", measuring", second) != std::string::npos;
    };
    const CliResult run = runCliAndSignalRepeatedly(args, folder, measuringSecond, SIGINT, 2, 50ms);
    EXPECT_EQ(run.killedBy, SIGINT) << run.exitCode << run.err;
    EXPECT_NE(run.out.find("Set point 25.00: finished"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("Set point 30.00"), std::string::npos) << run.out;
    std::size_t rows = 0;
    for (int id = 1; id <= 5; ++id) {
        char row[32];
        std::snprintf(row, sizeof row, "\n%4d %7d ", id, id + 4);
        rows += run.out.find(row) != std::string::npos;
    }
    EXPECT_EQ(rows, 5u) << run.out;
    const auto history = sheetNumbers(shell("unzip -p '" + xlsx + "' xl/worksheets/sheet2.xml").out);
    EXPECT_EQ(history.size(), 5u);
}

TEST(SweepCliTest, FailuresEndWithTheirOwnExitCodes) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"thermostat in local mode", benchArgs({"--setpoints", "25", "--sim-local-mode"}), 5, "local mode"},
        // The thermostat refuses it, twice.
        {"set point not confirmed", benchArgs({"--setpoints", "30", "--sim-thermostat-refuse"}), 6,
         "did not confirm the set point 30.00"},
        {"no Z-meter", benchArgs({"--setpoints", "25", "--port", "D-Udivu Model: KT5310=/nonexistent/ttyZ"}), 3,
         "Z-meter was not found"},
        {"no thermostat", benchArgs({"--setpoints", "25", "--port", "THERMOSTAT KT8800=/nonexistent/ttyT"}), 4,
         "\"THERMOSTAT KT8800\" was not found"},
        {"bad set point", {"sweep", "--simulate", "--setpoints", "25,abc"}, 2, "bad set-point list"},
        {"csv is not a sweep format", {"sweep", "--simulate", "--setpoints", "25", "--format", "csv"}, 2, "bad format"},
        {"no set points", {"sweep", "--simulate"}, 2, "--setpoints"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        const CliResult run = runCli(c.args, folder);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.back(), '\n');
    }
}

// A workbook into a folder that does not exist is refused in one line of
// our own before the run; the Excel library's message never reaches stderr.
TEST(SweepCliTest, AWorkbookIntoAMissingFolderIsToldInOneLine) {
    ScratchFolder folder;
    const std::string workbook = folder.file("missing/sweep.xlsx");
    const CliResult run = runCli(benchArgs({"--setpoints", "25", "--report-xlsx", workbook}), folder);
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.err, "zmeter-cli sweep: --report-xlsx \"" + workbook + "\": the folder " + folder.file("missing") +
                           " does not exist; nothing was written\n");
    EXPECT_EQ(run.out, "");
}

// The options sweep shares with measure are refused in sweep's name.
TEST(SweepCliTest, WrongOptionsAreRefusedInTheNameOfSweep) {
    const std::vector<std::vector<std::string>> cases = {
        {"--current", "0"},
        {"--time-scale", "0"},
        {"--bogus"},
        {"--port", "no mapping"},
        {"--simulate-log", "log.txt"},                        // needs --simulate
        {"--simulate", "--time", "1", "--step", "1000"},      // too few samples
    };
    for (const std::vector<std::string>& wrong : cases) {
        std::vector<std::string> args = {"sweep", "--setpoints", "25"};
        args.insert(args.end(), wrong.begin(), wrong.end());
        SCOPED_TRACE(wrong.front());
        ScratchFolder folder;
        const CliResult run = runCli(args, folder);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.err.rfind("zmeter-cli sweep: ", 0), 0u) << run.err;
        EXPECT_EQ(run.err.find("zmeter-cli measure"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

TEST(SweepCliTest, SetPointsComeFromTheUserFolderAndABadOneIsNamed) {
    ScratchFolder folder;
    const std::string user = folder.file("user");
    ASSERT_EQ(shell("mkdir -p '" + user + "'").status, 0);
    writeBytes(user + "/Parameters.ini",
               "[Parameters]\nTimer_Setpoint_Sec=30\n[SetPoints]\nS1=30\nS2=warm\nS3=25\n");
    const std::string history = folder.file("sweep.txt");
    const CliResult run = runCli({"sweep", "--simulate", "--time-scale", "25", "--time", "10", "--simulate-modules", "5-9",
                                  "--user-folder", user, "--history", history, "--format", "json"},
                                 folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("SetPoints: line 2 (S2=warm) is not a number and was skipped"), std::string::npos)
        << run.err;
    const auto json = parseJson(run.out);
    ASSERT_TRUE(json) << run.out;
    const auto& setPoints = (*json)["setPoints"].array();
    // In the order of the lines, as the window's table loads and runs them.
    ASSERT_EQ(setPoints.size(), 2u);
    EXPECT_EQ(setPoints[0]["setPoint"].number(), 30.0);
    EXPECT_EQ(setPoints[1]["setPoint"].number(), 25.0);
    // Every set point's run appended as a block of five module rows.
    EXPECT_EQ(count(run.err, "5 rows added to"), 2u) << run.err;
    EXPECT_TRUE(fileExists(history));
}

TEST(SweepCliTest, HelpListsTheOptions) {
    ScratchFolder folder;
    const CliResult run = runCli({"sweep", "--help"}, folder);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("usage: zmeter-cli sweep", 0), 0u);
    for (const char* option : {"--setpoints", "--stabilization", "--report-xlsx", "--report-pdf", "--history",
                               "--time-scale", "--port", "--format", "--approach-timeout"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_EQ(run.out.back(), '\n');
    const CliResult top = runCli({"--help"}, folder);
    EXPECT_NE(top.out.find("sweep"), std::string::npos);
}

}  // namespace
}  // namespace zm::test
