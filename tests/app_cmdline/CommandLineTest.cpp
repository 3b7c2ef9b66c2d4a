// The desktop program's options, and the program refusing wrong ones before
// it needs a display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>
#include <unistd.h>

#include "app/main/CommandLine.h"

using zm::app::CommandLine;
using zm::app::parseCommandLine;

namespace {

// Puts a program name first, as in argv, and converts each argument from UTF-8 before parsing.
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
    // env -u removes the display variables, so a program that opened a display platform would
    // fail. The program path is single-quoted, while args go in unquoted, so the shell splits them
    // into words; 2>&1 merges both streams.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '" +
                                std::string(ZMETER_PROGRAM) + "' " + args + " 2>&1";
    ProgramRun run;
    FILE* pipe = ::popen(command.c_str(), "r");
    // If the pipe cannot be opened, the run reports exit code -1 and no output.
    if (!pipe) return run;
    char buf[256];
    while (std::fgets(buf, sizeof buf, pipe)) run.output += buf;
    const int status = ::pclose(pipe);
    // A program ended by a signal also reports -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace

// Qt's own options (-platform with its value, --style with its value, -reverse) are accepted among
// the program's. Each --port value is split at '=' into a description, which may hold spaces and a
// colon, and a path; ports keep the order given.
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
    // Without --time-scale the scale is 1.
    EXPECT_EQ(c.timeScale, 1.0);
    const CommandLine fast = parse({"--simulate", "--time-scale", "50"});
    EXPECT_EQ(fast.error, "");
    EXPECT_EQ(fast.timeScale, 50.0);
    EXPECT_TRUE(parse({"--version"}).version);
}

// -h or --help sets help even beside other options. -platform must carry a value, --time-scale
// needs --simulate and a number above 0 and at most 1000, and a missing value gets the same
// message as a wrong one.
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
        // The trace shows only the first argument, so several cases share a label such as
        // "--simulate" or "--port".
        SCOPED_TRACE(*c.args.begin());
        EXPECT_EQ(parsed.help, c.help);
        EXPECT_EQ(parsed.error, c.error);
    }
}

// Help and version print exactly and exit 0 with no display present.
TEST(CommandLine, ProgramPrintsUsageWithoutADisplay) {
    const ProgramRun help = runProgram("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output, zm::app::kUsageText);

    const ProgramRun version = runProgram("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.output, std::string("zmeter ") + ZM_VERSION + "\n");

    // "--simulate stray" goes through the shell and so arrives as two arguments.
    for (const char* wrong : {"--bogus", "--port", "--simulate stray"}) {
        SCOPED_TRACE(wrong);
        const ProgramRun run = runProgram(wrong);
        // Wrong arguments exit 2, the output starts with "zmeter: " (rfind at 0 is a starts-with
        // test) and includes the usage; never mentioning a display shows the refusal came before
        // any display was needed.
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.output.rfind("zmeter: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(zm::app::kUsageText), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("display"), std::string::npos) << run.output;
    }
}

TEST(CommandLine, PrintHistoryOptions) {
    // All four print options in one run; the next run shows --pdf may come before --print-history,
    // that the comment defaults to empty and statistics to off, and that without --print-history
    // there is no print job.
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
    // Every print option depends on --print-history and that one on --pdf; an empty value is
    // refused like a missing one. No case leaves a print job behind.
    const Case cases[] = {
        {{"--print-history", "h.txt"}, "--print-history needs --pdf OUT.pdf"},
        {{"--print-history"}, "--print-history wants a history file"},
        {{"--print-history", "h.txt", "--pdf"}, "--pdf wants a PDF file name"},
        {{"--pdf", "out.pdf"}, "--pdf needs --print-history"},
        {{"--statistics"}, "--statistics needs --print-history"},
        {{"--comment", "c.txt", "--simulate"}, "--comment needs --print-history"},
        {{"--print-history", "h.txt", "--pdf", ""}, "--pdf wants a PDF file name"},
        {{"--print-history", "", "--pdf", "out.pdf"}, "--print-history wants a history file"},
        {{"--print-history", "h.txt", "--pdf", "out.pdf", "--comment", ""}, "--comment wants a text file"},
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
    // Runs the pdftotext tool with -layout, writing the text to standard output ("-"); its error
    // output is merged in, and text stays empty if the pipe cannot be opened.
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
    // The folder name includes the process id so parallel test processes do not share it; anything
    // left by an earlier run is removed first.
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
        // The comment uses CRLF line ends and holds a blank line.
        writeText(path / "comment.txt", "Batch 17 of 2026\r\n\r\nOperator: A. Smith\r\n");
    }
    ~PrintFolder() { fs::remove_all(path); }
    // Single-quotes the path for the shell command line.
    std::string arg(const char* name) const { return "'" + (path / name).string() + "'"; }
    fs::path path;
};

}  // namespace

// The manual page zmeter(1) describes every option the program's help lists.
TEST(CommandLine, TheManualPageDescribesEveryOptionOfTheHelp) {
    // The whole manual page is read; an empty result also catches a file that could not be opened.
    std::ifstream in(ZM_MANUAL_PAGE);
    const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(page.empty()) << ZM_MANUAL_PAGE;
    const std::string usage = zm::app::kUsageText;
    // Collects every long option in the usage text; the set counts --port and the like once, and
    // short options such as -h do not match.
    const std::regex option("--[a-z][a-z-]*");
    std::set<std::string> options;
    for (auto it = std::sregex_iterator(usage.begin(), usage.end(), option); it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    EXPECT_EQ(options.size(), 9u) << usage;
    // If the page has no ".SH OPTIONS", find returns npos and substr throws std::out_of_range,
    // failing the test.
    const std::string optionsSection = page.substr(page.find(".SH OPTIONS"));
    for (const std::string& name : options) {
        // As groff source writes it: every "-" escaped, the item's heading a .B or .BI line.
        std::string escaped;
        // For example "--pdf" becomes "\-\-pdf".
        for (const char c : name) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        // Each backslash is then doubled so the regex matches it literally. The heading must start
        // a line with ".B " or ".BI " and end in a space or line end, so "--pdf" is not satisfied
        // by a longer option that begins with it.
        const std::regex heading("\n\\.BI? " + std::regex_replace(escaped, std::regex("\\\\"), "\\\\") +
                                 "( |\n)");
        EXPECT_TRUE(std::regex_search(optionsSection, heading)) << name << " has no item of its own";
    }
}

TEST(CommandLine, PrintHistoryWritesThePdfWithoutADisplay) {
    const PrintFolder folder;
    // One run with every print option, passed through the shell.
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
    // Without --statistics and --comment, neither the statistics section nor the comment's text is
    // printed.
    EXPECT_EQ(plainText.find("Statistic"), std::string::npos);
    EXPECT_EQ(plainText.find("Batch 17"), std::string::npos);
}

TEST(CommandLine, PrintHistoryFailuresLeaveNoPdf) {
    const PrintFolder folder;
    // This subfolder serves both as a history that is a folder and as an output that is a folder.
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
        // Failures of the print itself exit 1, unlike the wrong arguments above, which exit 2.
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(run.output.rfind("zmeter: ", 0), 0u) << run.output;
        EXPECT_NE(run.output.find(c.named), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("no PDF was written"), std::string::npos) << run.output;
        // For the folder case the path checked is a file inside it, which must not have been
        // created.
        EXPECT_FALSE(fs::exists(c.output));
    }
    // Nothing else was left behind, not even a temporary file.
    int files = 0;
    // Only regular files count: history.txt and comment.txt, so 2 means no output or temporary
    // file remains; the subfolder is checked on its own.
    for (const auto& entry : fs::directory_iterator(folder.path)) files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2);
    EXPECT_TRUE(fs::is_empty(folder.path / "folder"));
}

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty string.
std::string bytesOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

// The PDF never replaces the history or the comment, whatever path leads to
// them, and is written only as a regular file.
TEST(CommandLine, PrintHistoryNeverWritesOverItsInputsOrADevice) {
    const PrintFolder folder;
    // The links carry .pdf names but reach the inputs, so the program has to tell them apart from
    // the files themselves, not just compare names.
    fs::create_symlink(folder.path / "comment.txt", folder.path / "comment-link.pdf");
    fs::create_hard_link(folder.path / "history.txt", folder.path / "history-hard.pdf");
    // The inputs' bytes are kept to confirm after each refused run that nothing was written over
    // them.
    const std::string history = bytesOf(folder.path / "history.txt"), comment = bytesOf(folder.path / "comment.txt");
    const std::string print = "--print-history " + folder.arg("history.txt") + " --comment " + folder.arg("comment.txt");
    struct Case {
        const char* what;
        std::string pdf;
        std::vector<const char*> named;
    };
    const Case cases[] = {
        {"the history itself", folder.arg("history.txt"), {"--pdf", "--print-history"}},
        {"a hard link of the history", folder.arg("history-hard.pdf"), {"--pdf", "--print-history"}},
        {"the comment", folder.arg("comment.txt"), {"--pdf", "--comment"}},
        {"a link to the comment", folder.arg("comment-link.pdf"), {"--pdf", "--comment"}},
        {"a device", "/dev/null", {"is not a regular file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = runProgram(print + " --pdf " + c.pdf);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        // A conflict names --pdf and the option whose file it would replace; the device case names
        // only the reason.
        for (const char* named : c.named) EXPECT_NE(run.output.find(named), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("no PDF was written"), std::string::npos) << run.output;
        EXPECT_EQ(bytesOf(folder.path / "history.txt"), history);
        EXPECT_EQ(bytesOf(folder.path / "comment.txt"), comment);
        EXPECT_TRUE(fs::is_symlink(folder.path / "comment-link.pdf"));
        // The link and the device must still be what they were after each run.
        EXPECT_TRUE(fs::is_character_file("/dev/null"));
    }
}

// The history read as an append reads it, the comment as the UTF-8 text
// file the help promises, both within their sizes.
TEST(CommandLine, PrintHistoryRefusesWhatIsNoHistoryOrNoComment) {
    const PrintFolder folder;
    // Builds a history of one header line and one row whose first column is r, the rest copied
    // from the sample rows.
    const auto withR = [](const std::string& r) {
        return "#T1\t\n" + r + "\t70.10\t71.20\t70.65\t2.50\t2.60\t2.55\t9.00\t9.10\t9.05\tOK\t1.00000\t\n";
    };
    std::string noise;
    // 200000 bytes from a fixed arithmetic pattern, nothing like a history.
    for (int i = 0; i < 200000; ++i) noise += static_cast<char>((i * 7919 + 13) % 256);
    struct Case {
        const char* what;
        // An empty history means the good history.txt is printed; an empty comment means no
        // --comment is passed.
        std::string history;  // bytes of bad.txt, printed when not empty
        std::string comment;  // bytes of bad-comment.txt, given when not empty
        const char* why;
    };
    const Case cases[] = {
        {"noise", noise, "", "is not a history file"},
        {"text for a figure", withR("good"), "", "where a number belongs"},
        {"a figure beyond any module", withR("1e308"), "", "beyond any figure"},
        {"a figure beyond any number", withR("1e400"), "", "where a number belongs"},
        {"a line of 10 MB", "#T1\t\n" + std::string(10 << 20, '1') + "\t\n", "", "longer than any history row"},
        {"a binary comment", "", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10), "is not a UTF-8 text file"},
        {"a comment in another code page", "", "Operator: M\xFCller\n", "is not a UTF-8 text file"},
        {"a comment of 1 MB", "", std::string(1 << 20, 'c'), "is larger than 64 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string args = "--pdf " + folder.arg("out.pdf");
        if (!c.history.empty()) {
            writeText(folder.path / "bad.txt", c.history);
            args += " --print-history " + folder.arg("bad.txt");
        } else {
            args += " --print-history " + folder.arg("history.txt");
        }
        if (!c.comment.empty()) {
            writeText(folder.path / "bad-comment.txt", c.comment);
            args += " --comment " + folder.arg("bad-comment.txt");
        }
        const ProgramRun run = runProgram(args);
        EXPECT_EQ(run.exitCode, 1) << run.output.substr(0, 2000);
        EXPECT_NE(run.output.find(c.why), std::string::npos) << run.output.substr(0, 2000);
        EXPECT_NE(run.output.find("no PDF was written"), std::string::npos) << run.output.substr(0, 2000);
        EXPECT_FALSE(fs::exists(folder.path / "out.pdf"));
    }
    // /dev/zero never ends, and is refused for not being a regular file.
    const ProgramRun zero = runProgram("--print-history /dev/zero --pdf " + folder.arg("out.pdf"));
    EXPECT_EQ(zero.exitCode, 1) << zero.output;
    EXPECT_NE(zero.output.find("is not a regular file"), std::string::npos) << zero.output;
    EXPECT_FALSE(fs::exists(folder.path / "out.pdf"));

    // "nan", what older files hold for a figure not formed, prints as the
    // empty cell such a figure is today, never verbatim.
    writeText(folder.path / "old.txt", withR("1.777") + withR("nan"));
    const ProgramRun old = runProgram("--print-history " + folder.arg("old.txt") + " --pdf " + folder.arg("old.pdf"));
    EXPECT_EQ(old.exitCode, 0) << old.output;
    const std::string text = pdfText(folder.path / "old.pdf");
    EXPECT_NE(text.find("1.777"), std::string::npos) << text;
    // "nan" must not appear anywhere in the printed text.
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
}

// Written over as the superuser, a user's PDF stays the user's, and a link
// leads to the file it names.
TEST(CommandLine, PrintHistoryKeepsTheOwnerAndWritesThroughALink) {
    // The target starts as a 0600 file; running as the superuser, the test also hands it to user
    // and group 65534.
    const PrintFolder folder;
    fs::create_directories(folder.path / "real");
    const fs::path target = folder.path / "real" / "user.pdf";
    writeText(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);  // nobody
    }
    // The link's target is relative, so it resolves against the link's own folder.
    fs::create_symlink("real/user.pdf", folder.path / "link.pdf");
    const ProgramRun run = runProgram("--print-history " + folder.arg("history.txt") + " --pdf " + folder.arg("link.pdf"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::is_symlink(folder.path / "link.pdf"));
    EXPECT_NE(pdfText(target).find("2.048"), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // Masking with 07777 keeps the permission bits and the setuid, setgid and sticky bits; all
    // must still be 0600 after the write, and the owner unchanged when run as the superuser.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65534u);
    }
}
