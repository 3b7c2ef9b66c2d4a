// The desktop program's options, and the program refusing wrong ones before
// it needs a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "app/main/CommandLine.h"

using zm::app::CommandLine;
using zm::app::parseCommandLine;

namespace {

CommandLine parse(std::initializer_list<const char*> args) {
    QStringList list{QStringLiteral("zmeter")};
    for (const char* a : args) list << QString::fromUtf8(a);
    return parseCommandLine(list);
}

struct ProgramRun {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs the program with no display of any kind in its environment.
ProgramRun runProgram(const std::string& args) {
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(ZMETER_PROGRAM) + "' " + args + " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return run;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) run.output += buf;
    const int status = ::pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

TEST(CommandLine, AcceptsTheProgramsAndQtsOwnOptions) {
    const CommandLine c =
        parse({"--simulate", "--port", "D-Udivu Model: KT5310=/dev/ttyUSB0", "-platform", "offscreen",
               "--style", "fusion", "-reverse", "--port", "THERMOSTAT KT8800=/dev/ttyUSB1"});
    EXPECT_EQ(c.error, "");
    EXPECT_FALSE(c.help);
    EXPECT_TRUE(c.device.simulate);
    ASSERT_EQ(c.device.ports.size(), 2u);
    EXPECT_EQ(c.device.ports[0].description, "D-Udivu Model: KT5310");
    EXPECT_EQ(c.device.ports[0].path, "/dev/ttyUSB0");
    EXPECT_EQ(c.device.ports[1].description, "THERMOSTAT KT8800");
    EXPECT_TRUE(parse({}).error.empty());
    EXPECT_EQ(c.timeScale, 1.0);
    const CommandLine fast = parse({"--simulate", "--time-scale", "50"});
    EXPECT_EQ(fast.error, "");
    EXPECT_EQ(fast.timeScale, 50.0);
    EXPECT_TRUE(parse({"--version"}).version);
}

TEST(CommandLine, HelpAndWrongArguments) {
    struct Case {
        std::initializer_list<const char*> args;
        bool help;
        const char* error;
    };
    const Case cases[] = {
        {{"--help"}, true, ""},
        {{"-h", "--simulate"}, true, ""},
        {{"--bogus"}, false, "unknown option --bogus"},
        {{"--simulate", "-x"}, false, "unknown option -x"},
        {{"--port"}, false, "--port wants \"DESCRIPTION=PATH\""},
        {{"--port", "no-equals-sign"}, false, "--port wants \"DESCRIPTION=PATH\", got \"no-equals-sign\""},
        {{"-platform"}, false, "option -platform wants a value"},
        {{"stray"}, false, "unexpected argument stray"},
        {{"--time-scale", "5"}, false, "--time-scale needs --simulate"},
        {{"--simulate", "--time-scale", "0"}, false, "--time-scale wants a number above 0, at most 1000"},
        {{"--simulate", "--time-scale", "fast"}, false, "--time-scale wants a number above 0, at most 1000"},
        {{"--simulate", "--time-scale"}, false, "--time-scale wants a number above 0, at most 1000"},
    };
    for (const Case& c : cases) {
        const CommandLine parsed = parse(c.args);
        SCOPED_TRACE(*c.args.begin());
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.error, c.error);
    }
}

TEST(CommandLine, ProgramPrintsUsageWithoutADisplay) {
    const ProgramRun help = runProgram("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output, zm::app::kUsageText);

    const ProgramRun version = runProgram("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, std::string("zmeter ") + ZM_VERSION + "\n");

    for (const char* wrong : {"--bogus", "--port", "--simulate stray"}) {
        SCOPED_TRACE(wrong);
        const ProgramRun run = runProgram(wrong);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output.rfind("zmeter: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(zm::app::kUsageText), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("display"), std::string::npos) << run.output;
    }
}

TEST(CommandLine, PrintHistoryOptions) {
    const CommandLine full = parse({"--print-history", "h.txt", "--pdf", "out.pdf", "--comment", "c.txt", "--statistics"});
    EXPECT_EQ(full.error, "");
    ASSERT_TRUE(full.printJob);
    EXPECT_EQ(full.printJob->history, "h.txt");
    EXPECT_EQ(full.printJob->pdf, "out.pdf");
    EXPECT_EQ(full.printJob->comment, "c.txt");
    EXPECT_TRUE(full.printJob->statistics);
    const CommandLine plain = parse({"--pdf", "out.pdf", "--print-history", "h.txt"});
    ASSERT_TRUE(plain.printJob);
    EXPECT_EQ(plain.printJob->comment, "");
    EXPECT_FALSE(plain.printJob->statistics);
    EXPECT_FALSE(parse({"--simulate"}).printJob);
    // "--help" prints the usage, which names the options.
    for (const char* option : {"--print-history FILE", "--pdf OUT.pdf", "--comment TEXTFILE", "--statistics"})
        EXPECT_NE(std::string(zm::app::kUsageText).find(option), std::string::npos) << option;

    struct Case {
        std::initializer_list<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"--print-history", "h.txt"}, "--print-history needs --pdf OUT.pdf"},
        {{"--print-history"}, "--print-history wants a history file"},
        {{"--print-history", "h.txt", "--pdf"}, "--pdf wants a PDF file name"},
        {{"--pdf", "out.pdf"}, "--pdf needs --print-history"},
        {{"--statistics"}, "--statistics needs --print-history"},
        {{"--comment", "c.txt", "--simulate"}, "--comment needs --print-history"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.args.begin());
        const CommandLine parsed = parse(c.args);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_FALSE(parsed.printJob);
    }
}

namespace {

namespace fs = std::filesystem;

std::string pdfText(const fs::path& pdf) {
    std::string text;
    FILE* pipe = ::popen((std::string(PDFTOTEXT) + " -layout '" + pdf.string() + "' - 2>&1").c_str(), "r");
    if (!pipe) return text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) text += buf;
    ::pclose(pipe);
    return text;
}

void writeText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

struct PrintFolder {
    PrintFolder() : path(fs::temp_directory_path() / ("zmeter-print-" + std::to_string(::getpid()))) {
        fs::remove_all(path);
        fs::create_directories(path);
        // Two blocks as the program saves them: columns 1 to 12, each followed by a TAB.
        writeText(path / "history.txt",
                  "#TEC1-12706  Ambient T [C] = 22.5\t\t\t\t\t\t\t\t\t\t\t\t\n"
                  "1.512\t70.10\t71.20\t70.65\t2.50\t2.60\t2.55\t9.00\t9.10\t9.05\tOK\t1.00000\t\n"
                  "1.534\t70.30\t71.00\t70.65\t2.52\t2.58\t2.55\t9.20\t9.00\t9.10\tOK\t1.00000\t\n"
                  "#TEC1-12710  Ambient T [C] = 23.0\t\t\t\t\t\t\t\t\t\t\t\t\n"
                  "2.048\t68.00\t69.00\t68.50\t2.40\t2.44\t2.42\t8.00\t8.20\t8.10\tNOK\t1.00000\t\n");
        writeText(path / "comment.txt", "Batch 17 of 2026\r\n\r\nOperator: A. Smith\r\n");
    }
    ~PrintFolder() { fs::remove_all(path); }
    std::string arg(const char* name) const { return "'" + (path / name).string() + "'"; }
    fs::path path;
};

}  // namespace

TEST(CommandLine, PrintHistoryWritesThePdfWithoutADisplay) {
    const PrintFolder folder;
    const ProgramRun run = runProgram("--print-history " + folder.arg("history.txt") + " --pdf " +
                                      folder.arg("out.pdf") + " --comment " + folder.arg("comment.txt") +
                                      " --statistics");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    const std::string text = pdfText(folder.path / "out.pdf");
    for (const char* shown : {"Batch 17 of 2026", "Operator: A. Smith", "Check", "Coef", "TEC1-12706",
                              "TEC1-12710", "1.512", "2.048", "NOK", "Statistic", "Ave-5%", "Tconst"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << "\n" << text;
    // The mean R of 1.512, 1.534 and 2.048.
    EXPECT_NE(text.find("1.698"), std::string::npos) << text;

    const ProgramRun plain =
        runProgram("--print-history " + folder.arg("history.txt") + " --pdf " + folder.arg("plain.pdf"));
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    const std::string plainText = pdfText(folder.path / "plain.pdf");
    EXPECT_NE(plainText.find("2.048"), std::string::npos);
    EXPECT_EQ(plainText.find("Statistic"), std::string::npos);
    EXPECT_EQ(plainText.find("Batch 17"), std::string::npos);
}

TEST(CommandLine, PrintHistoryFailuresLeaveNoPdf) {
    const PrintFolder folder;
    fs::create_directories(folder.path / "folder");
    struct Case {
        const char* what;
        std::string args;
        std::string named;  // in the message
        fs::path output;
    };
    const Case cases[] = {
        {"missing history", "--print-history " + folder.arg("nothing.txt") + " --pdf " + folder.arg("a.pdf"),
         "nothing.txt", folder.path / "a.pdf"},
        {"history is a folder", "--print-history " + folder.arg("folder") + " --pdf " + folder.arg("b.pdf"),
         "folder", folder.path / "b.pdf"},
        {"missing comment", "--print-history " + folder.arg("history.txt") + " --pdf " + folder.arg("c.pdf") +
                                " --comment " + folder.arg("none.txt"),
         "none.txt", folder.path / "c.pdf"},
        {"output folder missing", "--print-history " + folder.arg("history.txt") + " --pdf " + folder.arg("no/d.pdf"),
         "no/d.pdf", folder.path / "no" / "d.pdf"},
        {"output is a folder", "--print-history " + folder.arg("history.txt") + " --pdf " + folder.arg("folder"),
         "folder", folder.path / "folder" / "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runProgram(c.args);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(run.output.rfind("zmeter: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("no PDF was written"), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(c.output));
    }
    // Nothing else was left behind, not even a temporary file.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(folder.path)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
    EXPECT_TRUE(fs::is_empty(folder.path / "folder"));
}
