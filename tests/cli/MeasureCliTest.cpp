// zmeter-cli measure with a user folder, end to end on the simulated
// Z-meter: the corrected figures it prints must be what the corrections
// give for the raw figures it prints, and --history must append blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <signal.h>

#include "CliSupport.h"
#include "Json.h"
#include "common/NumberFormat.h"
#include "corrections/Coefficients.h"
#include "corrections/Results.h"
#include "history/HistoryFile.h"
#include "history/HistoryTable.h"
#include "tecbase/RecordText.h"

namespace zm::test {
namespace {

// The single-stage record has 12 numbers and the two-stage one 13. parseRecordText is told which
// kind it reads.
constexpr const char* kSingleStageRecord = "30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5";
constexpr const char* kTwoStageRecord = "30 30 40 40 0.8 71 127 1.4 1.4 1.6 1.75E-5 100 0.5";
// The same current goes to --current and to CorrectionInputs.currentMa, so the program and the
// expectation use one value.
constexpr int kCurrentMa = 30;

// The simulated bench: channels 1 to 9 hold modules, channel 10 is open.
constexpr int kModules = 9;

// T1 and Default sit in section 1stage and TS in 2stage. MeasureRefusalTest relies on TS being
// only under 2stage.
std::string tecBaseText() {
    return std::string("[1stage]\nDefault=") + kSingleStageRecord + "\nT1=" + kSingleStageRecord +
           "\n[2stage]\nTS=" + kTwoStageRecord + "\n";
}

std::vector<std::string> measureArgs(const ScratchFolder& folder) {
    // --time-scale 50 shortens a 2 s run in real time. JSON output lets the test read every figure
    // back.
    return {"measure", "--simulate", "--time-scale", "50", "--time", "2", "--current",
            std::to_string(kCurrentMa), "--format", "json", "--user-folder", folder.path()};
}

Json parsedOutput(const CliResult& run) {
    const auto json = parseJson(run.out);
    // An exception ends the test as a failure with the program's output in the message.
    if (!json) throw std::runtime_error("not JSON: " + run.out);
    return *json;
}

// A settings file, the type asked for, and what they mean to the corrections.
struct CorrectionCase {
    const char* name;
    const char* parametersIni;
    std::optional<std::string> type;  // --type; unset takes "Default"
    CorrectionState state;
    CoolerMode mode;
    double referenceC;
    const char* record;  // the record the type reads
    bool geometryValid;  // false for the record of "Default"
};

// Each referenceC matches its settings: Choice=250 with 25.0 and Choice=300 with 30.0. The third
// case has no [RefTemperature] section and expects 20.0. Its type is unset, so it reads the
// Default record, whose geometry is not valid.
const CorrectionCase kCases[] = {
    {"DefaultCorrectionsSingleStage",
     "[General]\nCorrMode=0\nCoeffMode=111\nCoolerType=0\n[RefTemperature]\nChoice=250\n", "T1",
     CorrectionState{}, CoolerMode::SingleStage, 25.0, kSingleStageRecord, true},
    {"TwoStageWithoutJouleHeating",
     "[General]\nCorrMode=0\nCoeffMode=101\nCoolerType=2\n[RefTemperature]\nChoice=300\n", "TS",
     CorrectionState{.flags = {1, 0, 1}}, CoolerMode::TwoStage, 30.0, kTwoStageRecord, true},
    {"ManualAdditionOnTheDefaultType", "[General]\nCorrMode=1\nManualMode=0\n", std::nullopt,
     CorrectionState{.choice = CorrectionChoice::Manual, .operand = ManualOperand::Addition, .flags = {}},
     CoolerMode::SingleStage, 20.0, kSingleStageRecord, false},
};

// PrintTo makes gtest show the case's name instead of its raw bytes.
void PrintTo(const CorrectionCase& c, std::ostream* os) { *os << c.name; }

class CorrectedMeasureTest : public ::testing::TestWithParam<CorrectionCase> {};

TEST_P(CorrectedMeasureTest, CorrectedFiguresFollowFromTheRawOnes) {
    const CorrectionCase& c = GetParam();
    ScratchFolder folder;
    // The settings and TEC base go into the folder that measureArgs passes as --user-folder.
    writeBytes(folder.file("Parameters.ini"), c.parametersIni);
    writeBytes(folder.file("vekltd.tec"), tecBaseText());
    auto args = measureArgs(folder);
    if (c.type) args.insert(args.end(), {"--type", *c.type});

    const CliResult run = runCli(args, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json out = parsedOutput(run);
    ASSERT_FALSE(out["ambient"].isNull());
    // Expectations are computed from the ambient temperature the run reported, not from fixed
    // numbers.
    const double ambient = out["ambient"].number();

    CorrectionInputs in;
    const RecordParse record = parseRecordText(c.record, c.mode == CoolerMode::TwoStage);
    ASSERT_EQ(record.status, RecordParse::Status::Ok);
    in.record = record.record;
    in.geometryValid = c.geometryValid;
    in.mode = c.mode;
    in.ambientC = ambient;
    in.referenceC = c.referenceC;
    in.currentMa = kCurrentMa;

    int checked = 0;
    for (const Json& ch : out["channels"].array()) {
        SCOPED_TRACE("channel " + std::to_string(static_cast<int>(ch["channel"].number())));
        // An absent channel (channel 10 here) has no reference resistance or coefficient.
        if (!ch["present"].boolean()) {
            EXPECT_TRUE(ch["r_ref"].isNull());
            EXPECT_TRUE(ch["coefficient"].isNull());
            continue;
        }
        const double resistance = ch["resistance"].number();
        // The coefficient is recomputed with the corrections library from the resistance the
        // program printed. The program's r_ref and coefficient must then equal it and
        // referenceResistance exactly, within a double's rounding.
        const TermCoefficients k = termCoefficients(c.state, in, true, resistance);
        ASSERT_TRUE(k.usable());
        EXPECT_DOUBLE_EQ(ch["r_ref"].number(), *referenceResistance(resistance, ambient, c.referenceC));
        EXPECT_DOUBLE_EQ(ch["coefficient"].number(), k.k);

        std::array<double, 2> z{}, dtmax{}, tau{};  // minus, plus
        for (int pol = 0; pol < 2; ++pol) {
            const Json& p = ch["polarities"][pol];
            ASSERT_TRUE(p["valid"].boolean());
            // Corrected Z is recomputed from the raw amplitude and ohmic voltage printed for this
            // polarity, and dTmax follows from that Z.
            const auto expectedZ = correctedZ(c.state, k, ambient, p["amplitude"].number(), p["ohmic_voltage"].number());
            ASSERT_TRUE(expectedZ);
            const auto expectedDt = deltaTmax(in, *expectedZ);
            ASSERT_TRUE(expectedDt);
            z[pol] = p["z"].number();
            dtmax[pol] = p["dtmax"].number();
            tau[pol] = p["time_constant"].number();
            EXPECT_DOUBLE_EQ(z[pol], *expectedZ);
            EXPECT_DOUBLE_EQ(dtmax[pol], *expectedDt);
            // Guards the case itself: its settings do change Z.
            EXPECT_GT(std::fabs(z[pol] - p["z_raw"].number()), 1e-6);
        }
        // Each mean is the plain average of the two corrected polarity values, not something
        // computed from raw figures.
        EXPECT_DOUBLE_EQ(ch["z_mean"].number(), (z[0] + z[1]) / 2);
        EXPECT_DOUBLE_EQ(ch["dtmax_mean"].number(), (dtmax[0] + dtmax[1]) / 2);
        EXPECT_DOUBLE_EQ(ch["time_constant_mean"].number(), (tau[0] + tau[1]) / 2);
        ++checked;
    }
    // All nine modules must have been present and checked, so a run that lost a channel fails
    // here.
    EXPECT_EQ(checked, kModules);
}

// Each instance is named after its case, so a failure names the settings it used.
INSTANTIATE_TEST_SUITE_P(Settings, CorrectedMeasureTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- history ------------------------------------------------------------------------

class MeasureHistoryTest : public ::testing::Test {
protected:
    // CoeffMode=111 and Choice=250 give a reference of 25.0, which the title checks below look
    // for.
    void SetUp() override {
        writeBytes(folder.file("Parameters.ini"),
                   "[General]\nCorrMode=0\nCoeffMode=111\nCoolerType=0\n[RefTemperature]\nChoice=250\n");
        writeBytes(folder.file("vekltd.tec"), tecBaseText());
    }

    CliResult measureInto(const std::string& history) {
        auto args = measureArgs(folder);
        // --type T1 makes the history block's title start with "#T1".
        args.insert(args.end(), {"--type", "T1", "--history", history});
        return runCli(args, folder);
    }

    std::vector<HistoryCells> historyRows(const std::string& path) const {
        Result<std::vector<HistoryCells>> file = readHistoryFile(path, nf);
        EXPECT_TRUE(file.ok()) << file.error();
        return file.value();
    }

    ScratchFolder folder;
    NumberFormat nf = NumberFormat::invariant();
};

TEST_F(MeasureHistoryTest, ARunBecomesOneBlockOfItsCorrectedFigures) {
    const std::string history = folder.file("batch.txt");
    const CliResult run = measureInto(history);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Json out = parsedOutput(run);

    const std::vector<HistoryCells> rows = historyRows(history);
    // One title row plus one row per module, 1 + 9 = 10 rows.
    ASSERT_EQ(rows.size(), 1u + kModules);
    EXPECT_EQ(rows[0][kTitleColumn].rfind("#T1  Ambient T [\xC2\xB0" "C] = ", 0), 0u) << rows[0][kTitleColumn];
    EXPECT_NE(rows[0][kTitleColumn].find(" = 25.0"), std::string::npos) << rows[0][kTitleColumn];
    for (int ch = 0; ch < kModules; ++ch) {
        SCOPED_TRACE("channel " + std::to_string(ch + 1));
        const Json& c = out["channels"][ch];
        const HistoryCells& row = rows[1 + ch];
        // Columns follow the history layout: 1 is R, 2 to 4 are dTmax, 5 to 7 are Z, 8 to 10 are
        // Tconst, and 12 is K. Each checked cell is the JSON figure passed through formatFixed
        // with the arguments the history writer must use: (4, 3) for R, (3, 2) for the figures and
        // (5, 5) for K.
        EXPECT_EQ(row[1], formatFixed(c["r_ref"].number(), 4, 3, nf));
        EXPECT_EQ(row[2], formatFixed(c["polarities"][0]["dtmax"].number(), 3, 2, nf));
        EXPECT_EQ(row[6], formatFixed(c["polarities"][1]["z"].number(), 3, 2, nf));
        EXPECT_EQ(row[7], formatFixed(c["z_mean"].number(), 3, 2, nf));
        EXPECT_EQ(row[10], formatFixed(c["time_constant_mean"].number(), 3, 2, nf));
        EXPECT_EQ(row[12], formatFixed(c["coefficient"].number(), 5, 5, nf));
    }
}

TEST_F(MeasureHistoryTest, ASecondRunAppendsABlockNumberedAfterTheFirst) {
    const std::string history = folder.file("batch.txt");
    ASSERT_EQ(measureInto(history).exitCode, 0);
    const std::string firstText = readBytes(history);
    const CliResult second = measureInto(history);
    ASSERT_EQ(second.exitCode, 0) << second.err;

    const std::string bothText = readBytes(history);
    // The first run's text is an unchanged prefix, so the second run appended and did not rewrite.
    EXPECT_EQ(bothText.substr(0, firstText.size()), firstText);
    HistoryTable table;
    table.replaceRows(historyRows(history));
    // Row 0 comes first, then two blocks of a title and nine modules: 1 + 2 × 10 = 21 rows. The
    // titles are rows 1 and 11 (2 + kModules).
    ASSERT_EQ(table.rowCount(), 1 + 2 * (1 + kModules));
    int number = 0;
    for (int i = 1; i < table.rowCount(); ++i) {
        const HistoryRow& row = table.row(i);
        const bool header = i == 1 || i == 2 + kModules;
        EXPECT_EQ(row.isHeader(), header) << "row " << i;
        if (!header) {
            // Numbering goes on across blocks: the second block's modules are 10 to 18, not 1 to 9
            // again.
            EXPECT_EQ(row.cells[kNumberColumn], std::to_string(++number)) << "row " << i;
        }
    }
    EXPECT_EQ(number, 2 * kModules);
}

// Without --user-folder the program takes the user folder the desktop
// program uses: here the one that "install.log" beside it names.
TEST_F(MeasureHistoryTest, WithoutAUserFolderTheProgramsOwnIsUsed) {
    // The program is copied into bin, and install.log beside it names the scratch folder. The run
    // below passes no --user-folder.
    const std::string program = installCliInto(folder.file("bin"));
    writeBytes(folder.file("bin/install.log"), "[install]\nUserFolder=" + folder.path() + "\n");
    const std::string history = folder.file("batch.txt");
    const CliResult run = runCliAt(program,
                                   {"measure", "--simulate", "--time-scale", "50", "--time", "2", "--current",
                                    std::to_string(kCurrentMa), "--format", "json", "--type", "T1", "--history", history},
                                   folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // stderr names the user folder the program chose.
    EXPECT_NE(run.err.find("user folder \"" + folder.path() + "\""), std::string::npos) << run.err;
    const Json out = parsedOutput(run);
    // A coefficient is present only if the folder's settings and TEC base were found and used.
    EXPECT_TRUE(out["channels"][0]["coefficient"].optionalNumber().has_value()) << "corrected figures";
    const std::vector<HistoryCells> rows = historyRows(history);
    ASSERT_EQ(rows.size(), 1u + kModules);
    // The type of the folder's TEC base and the reference temperature of its settings.
    EXPECT_EQ(rows[0][kTitleColumn].rfind("#T1  Ambient T [\xC2\xB0" "C] = ", 0), 0u) << rows[0][kTitleColumn];
    EXPECT_NE(rows[0][kTitleColumn].find(" = 25.0"), std::string::npos) << rows[0][kTitleColumn];
}

TEST_F(MeasureHistoryTest, AHistoryThatCannotBeReadStaysUntouchedAndFailsTheRun) {
    // A folder stands in for a file that exists but does not read.
    const std::string history = folder.file("not-a-file");
    // A directory at the history's path exists but cannot be read as a file. The run must fail
    // with exit code 1 and leave the directory in place.
    std::filesystem::create_directory(history);
    const CliResult run = measureInto(history);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("history file"), std::string::npos) << run.err;
    EXPECT_TRUE(parseJson(run.out).has_value()) << "the results are printed all the same";
    EXPECT_TRUE(std::filesystem::is_directory(history));
}

// --- refusals before any run ----------------------------------------------------------

struct Refusal {
    const char* name;
    std::vector<std::string> extra;  // appended to the measure arguments
    const char* message;             // part of the stderr text
};

class MeasureRefusalTest : public ::testing::TestWithParam<Refusal> {};

TEST_P(MeasureRefusalTest, NothingRunsAndNothingIsWritten) {
    ScratchFolder folder;
    writeBytes(folder.file("vekltd.tec"), tecBaseText());
    // The base arguments have no --user-folder; each case's extras bring their own.
    std::vector<std::string> args = {"measure", "--simulate", "--time", "2"};
    for (std::string a : GetParam().extra) {
        // "@" alone stands for the scratch folder itself, and "@missing" for a folder that does
        // not exist.
        if (a.starts_with("@")) a = folder.file(a.substr(1));  // a path in the scratch folder
        args.push_back(a);
    }
    // --history comes last, so any run that got started would create h.txt, and its absence proves
    // none did.
    args.insert(args.end(), {"--history", folder.file("h.txt")});

    const CliResult run = runCli(args, folder);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_FALSE(fileExists(folder.file("h.txt")));
}

// TS exists only under [2stage], while the run looks in section 1stage, as its expected message
// says.
INSTANTIATE_TEST_SUITE_P(
    Options, MeasureRefusalTest,
    ::testing::Values(Refusal{"UnknownType", {"--user-folder", "@", "--type", "Nope"}, "\"Nope\""},
                      Refusal{"TypeOfTheOtherSection", {"--user-folder", "@", "--type", "TS"}, "section 1stage"},
                      Refusal{"MissingUserFolder", {"--user-folder", "@missing"}, "does not exist"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- runs that do not go to plan -------------------------------------------------------

// A time scale that leaves the worker's and the link's time-outs some tens
// of milliseconds of real time even on a busy machine.
std::vector<std::string> rawMeasureArgs() {
    return {"measure", "--simulate", "--time-scale", "20", "--time", "2", "--format", "json"};
}

// Only lines ended by '\n' are returned; text after the last newline is dropped.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
        out.push_back(text.substr(start, nl - start));
    return out;
}

// Which polarities of the simulated modules (channels 1 to 9) hold results.
enum class Measured { Both, MinusOnly, Neither };

// The minus polarity is valid for Both and MinusOnly, and the plus polarity only for Both. A
// polarity's time constant is null exactly when it is not valid.
void expectMeasured(const Json& out, Measured measured) {
    for (int ch = 0; ch < kModules; ++ch) {
        SCOPED_TRACE("channel " + std::to_string(ch + 1));
        const Json& c = out["channels"][ch];
        ASSERT_TRUE(c["present"].boolean());
        const Json& minus = c["polarities"][0];
        const Json& plus = c["polarities"][1];
        EXPECT_EQ(minus["valid"].boolean(), measured != Measured::Neither);
        EXPECT_EQ(minus["time_constant"].isNull(), measured == Measured::Neither);
        EXPECT_EQ(plus["valid"].boolean(), measured == Measured::Both);
        EXPECT_EQ(plus["time_constant"].isNull(), measured != Measured::Both);
    }
}

struct FaultRun {
    const char* name;
    std::vector<std::string> extra;  // appended to the measure arguments
    int exitCode;
    bool failureState;  // the worker ends in a failure state, with its status text
    Measured measured;
};

void PrintTo(const FaultRun& c, std::ostream* os) { *os << c.name; }

// The first seven faults are survived: exit code 0 and both polarities measured. The next five end
// in a failure state with a status text. The last two complete with state -1 but exit with 1
// because no channel is valid.
const FaultRun kFaultRuns[] = {
    {"EchoDelay", {"--simulate-fault", "echo-delay=900"}, 0, false, Measured::Both},
    {"ReplyDelay", {"--simulate-fault", "reply-delay=4000"}, 0, false, Measured::Both},
    {"PromptForEcho", {"--simulate-fault", "prompt-echo"}, 0, false, Measured::Both},
    {"PromptsInsideTheOutput", {"--simulate-fault", "prompts=3"}, 0, false, Measured::Both},
    {"LineFeedLineEnds", {"--simulate-fault", "lf"}, 0, false, Measured::Both},
    {"BlocksInPieces", {"--simulate-fault", "pieces=16"}, 0, false, Measured::Both},
    {"GarbledBlocks", {"--simulate-fault", "garbled=7"}, 0, false, Measured::Both},
    {"SilenceWhileSampling", {"--simulate-fault", "silence=30"}, 1, true, Measured::Neither},
    {"NoiseInPlaceOfBlocks", {"--simulate-fault", "noise=30"}, 1, true, Measured::Neither},
    {"ABlockThatNeverCloses", {"--simulate-fault", "unclosed=30"}, 1, true, Measured::Neither},
    {"UnpluggedWhileSampling", {"--simulate-fault", "unplug=30"}, 1, true, Measured::Neither},
    {"EchoLostAfterTheSecondDirection", {"--simulate-fault", "echo-lost=di 1"}, 1, true, Measured::MinusOnly},
    // Complete runs that measured no channel validly.
    {"SignedVoltagesInTheSecondDirection", {"--simulate-fault", "signed-direction"}, 1, false, Measured::MinusOnly},
    {"EveryVoltageOutOfRange", {"--current", "100"}, 1, false, Measured::Neither},
};

class MeasureFaultTest : public ::testing::TestWithParam<FaultRun> {};

// Whatever the simulated Z-meter does, the run ends: complete with every
// module measured, or with a non-zero exit, the reason on stderr and what
// was measured before printed all the same.
TEST_P(MeasureFaultTest, EndsAndSaysHowItEnded) {
    const FaultRun& c = GetParam();
    ScratchFolder folder;
    auto args = rawMeasureArgs();
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliResult run = runCli(args, folder);
    // A hung run is reported as such, not as a wrong exit code.
    ASSERT_FALSE(run.timedOut) << "the run never ended\n" << run.err;
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    const Json out = parsedOutput(run);
    // State -1 marks a complete run; the failure states the test expects are below -1.
    const int state = static_cast<int>(out["state"].number());
    if (c.failureState) {
        EXPECT_LT(state, -1);
        ASSERT_FALSE(out["status"].text().empty());
        const auto err = lines(run.err);
        // The status text must appear as a whole line of stderr, not just inside one.
        EXPECT_NE(std::find(err.begin(), err.end(), out["status"].text()), err.end()) << run.err;
    } else {
        EXPECT_EQ(state, -1);
    }
    // A run that completed but still exited non-zero must say why on stderr.
    if (c.exitCode != 0 && !c.failureState) {
        EXPECT_NE(run.err.find("no channel was measured validly"), std::string::npos) << run.err;
    }
    // The ambient temperature is printed even when the run failed.
    EXPECT_FALSE(out["ambient"].isNull());
    expectMeasured(out, c.measured);
}

INSTANTIATE_TEST_SUITE_P(SimulatedFaults, MeasureFaultTest, ::testing::ValuesIn(kFaultRuns),
                         [](const auto& info) { return std::string(info.param.name); });

// The text output opens with how the run ended, in words.
TEST(MeasureTextTest, TheFirstLineSaysInWordsHowTheRunEnded) {
    // The run uses text output, without --format json, so the first line of stdout is the run's
    // ending in words.
    struct Case {
        std::vector<std::string> extra;
        const char* firstLine;  // its beginning
    } const cases[] = {
        {{}, "Measurement finished"},
        {{"--simulate-fault", "unplug=30"}, "Measurement failed ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstLine);
        ScratchFolder folder;
        std::vector<std::string> args = {"measure", "--simulate", "--time-scale", "20", "--time", "2"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        const CliResult run = runCli(args, folder);
        ASSERT_FALSE(run.timedOut) << run.err;
        const auto out = lines(run.out);
        ASSERT_FALSE(out.empty()) << run.err;
        EXPECT_EQ(out[0].rfind(c.firstLine, 0), 0u) << out[0];
    }
}

TEST(MeasureDumpTest, ASampleFileThatCannotBeWrittenFailsTheRun) {
    ScratchFolder folder;
    // Both writes fail: one path lies in a folder that does not exist, and writes to /dev/full
    // fail with no space left.
    for (const std::string& path : {folder.file("missing/samples.csv"), std::string("/dev/full")}) {
        SCOPED_TRACE(path);
        auto args = rawMeasureArgs();
        args.insert(args.end(), {"--dump-samples", path});
        const CliResult run = runCli(args, folder);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find("cannot write \"" + path + "\""), std::string::npos) << run.err;
        EXPECT_TRUE(parseJson(run.out).has_value()) << "the results are printed all the same";
    }
}

TEST(MeasureDumpTest, TheSampleFileHoldsEveryStoredBlock) {
    ScratchFolder folder;
    auto args = rawMeasureArgs();
    args.insert(args.end(), {"--dump-samples", folder.file("samples.csv")});
    const CliResult run = runCli(args, folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto rows = lines(readBytes(folder.file("samples.csv")));
    ASSERT_FALSE(rows.empty());
    // The sample file's header line comes first, then one line per stored block.
    EXPECT_EQ(rows[0], "channel,polarity,index,time,U,Ua");
    // 2 s at 20 ms: blocks 0 to 100 of both polarities on all ten channels.
    EXPECT_EQ(rows.size(), 1u + 10 * 2 * 101);
}

// --- signals ------------------------------------------------------------------------------

struct Interruption {
    const char* name;
    int signal;
    std::vector<std::string> extra;
    const char* marker;  // sent once stderr shows this
    bool heater;         // the heater was on when the signal came
};

void PrintTo(const Interruption& c, std::ostream* os) { *os << c.name; }

class MeasureSignalTest : public ::testing::TestWithParam<Interruption> {};

TEST_P(MeasureSignalTest, StopsTheInstrumentAndExitsWithTheSignal) {
    const Interruption& c = GetParam();
    ScratchFolder folder;
    // With --simulate-log the simulated meter writes each command it receives, one per line, to
    // this file, read back below.
    const std::string log = folder.file("commands.txt");
    // --time 30 keeps the run going long enough for the signal to arrive before it would end.
    std::vector<std::string> args = {"measure", "--simulate", "--time-scale", "20", "--time", "30", "--format", "json",
                                     "--simulate-log", log};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const CliResult run = runCliAndSignal(args, folder, c.marker, c.signal);
    ASSERT_FALSE(run.timedOut) << run.err;
    // killedBy 0 shows the program caught the signal and ended on its own. The exit code is then
    // 128 plus the signal, 130 for SIGINT (2) and 143 for SIGTERM (15).
    EXPECT_EQ(run.killedBy, 0) << "the program must end on its own";
    EXPECT_EQ(run.exitCode, 128 + c.signal) << run.err;
    EXPECT_TRUE(parseJson(run.out).has_value()) << "what was measured is printed";

    const auto commands = lines(readBytes(log));
    // "go" is found once, after which "st" must follow, so sampling was stopped and the plus
    // polarity never began.
    const auto go = std::find(commands.begin(), commands.end(), "go");
    ASSERT_NE(go, commands.end()) << "the run was sampling";
    EXPECT_EQ(std::count(commands.begin(), commands.end(), "go"), 1) << "the second polarity never started";
    EXPECT_NE(std::find(go, commands.end(), "st"), commands.end()) << "the stream was stopped";
    // "ht 1" is sent only in the heater case, and then a later "ht 0" must turn it off.
    const auto heaterOn = std::find(commands.begin(), commands.end(), "ht 1");
    EXPECT_EQ(heaterOn != commands.end(), c.heater);
    if (c.heater) {
        EXPECT_NE(std::find(heaterOn, commands.end(), "ht 0"), commands.end()) << "the heater was left on";
    }
}

// Each signal is sent once stderr shows the phase named by its marker; the heater case adds
// --heater 30 so that phase exists.
INSTANTIATE_TEST_SUITE_P(
    Signals, MeasureSignalTest,
    ::testing::Values(Interruption{"InterruptWhileSampling", SIGINT, {}, "Sampling the minus polarity", false},
                      Interruption{"TerminateInTheHeaterPhase", SIGTERM, {"--heater", "30"}, "Heater is on", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MeasureOptionsTest, SimulatedFaultsAreCheckedAndNeedTheSimulation) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"measure", "--simulate", "--simulate-fault", "unplug"}, "bad fault \"unplug\""},
        {{"measure", "--simulate", "--simulate-fault", "echo-delay=-5"}, "bad fault"},
        {{"measure", "--simulate", "--simulate-fault", "wobble=3"}, "bad fault"},
        {{"measure", "--simulate-fault", "lf"}, "need --simulate"},
        {{"measure", "--simulate-log", "x.txt"}, "need --simulate"},
    };
    // One folder serves every case, since a refused run writes nothing to it.
    ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.back());
        const CliResult run = runCli(c.args, folder);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
}

}  // namespace
}  // namespace zm::test
