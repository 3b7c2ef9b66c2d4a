// zmeter-cli measure with a user folder whose files cannot be used as they
// are: the run is refused without touching them, or goes ahead with the
// operator told once what was left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CliSupport.h"
#include "Json.h"

namespace zm::test {
namespace {

// Runs the measure command as JSON against a scratch user folder whose files are spoiled, and
// checks two outcomes. In the first, a settings file or TEC base that cannot be used stops the run
// with exit 2 and empty stdout, and leaves both files byte for byte as they were. In the second, a
// record whose last field is 0 still measures, names each correction it drops exactly once on
// stderr, and still returns corrected Z values. kRecord is a twelve-field record that is stored as
// T1 and selected by --type T1.
constexpr const char* kRecord = "30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5";

std::vector<std::string> measureArgs(const ScratchFolder& folder) {
    return {"measure", "--simulate", "--time-scale", "50", "--time", "2", "--format", "json",
            "--user-folder", folder.path(), "--type", "T1"};
}

struct UnusableFolder {
    const char* name;
    const char* file;    // written into the folder as it stands
    std::string bytes;
    const char* message; // part of the error on stderr
};

std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    // Each ASCII character is followed by a zero byte after the FF FE mark, so "A" becomes FF FE
    // 41 00.
    for (char c : ascii) out += {c, '\0'};
    return out;
}

// The binary base gives an explicit length so that its embedded zero bytes stay in the string.
// "\x7F" is closed off before "ELF" so that the hex escape does not take the E and F.
const UnusableFolder kUnusable[] = {
    {"Utf16Settings", "Parameters.ini", utf16le("[RefTemperature]\r\nChoice=250\r\n"), "cannot be read"},
    {"BaseOutsideTheFolder", "Parameters.ini", "[ListTECBASE]\nVEK_BASE=..\\x.tec\n", "outside the user folder"},
    {"BinaryBase", "vekltd.tec", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\x89\xFF", 13), "TEC base cannot be read"},
};

// gtest calls this to print a parameter, so a failure names the case instead of dumping its bytes.
void PrintTo(const UnusableFolder& c, std::ostream* os) { *os << c.name; }

class UnusableUserFolderTest : public ::testing::TestWithParam<UnusableFolder> {};

TEST_P(UnusableUserFolderTest, IsRefusedAndLeftAsItWas) {
    const UnusableFolder& c = GetParam();
    ScratchFolder folder;
    // A usable base is written first; the BinaryBase case then writes over it through c.file.
    writeBytes(folder.file("vekltd.tec"), std::string("[1stage]\nT1=") + kRecord + "\n");
    writeBytes(folder.file(c.file), c.bytes);
    // In the BinaryBase case no Parameters.ini is written, so an empty string stands for the
    // missing file.
    const std::string settingsBefore = fileExists(folder.file("Parameters.ini")) ? readBytes(folder.file("Parameters.ini")) : "";
    const std::string baseBefore = readBytes(folder.file("vekltd.tec"));

    const CliResult run = runCli(measureArgs(folder), folder);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
    if (fileExists(folder.file("Parameters.ini"))) {
        EXPECT_EQ(readBytes(folder.file("Parameters.ini")), settingsBefore);
    }
    EXPECT_EQ(readBytes(folder.file("vekltd.tec")), baseBefore);
}

// The lambda turns each case's name into the name of the instantiated test.
INSTANTIATE_TEST_SUITE_P(Files, UnusableUserFolderTest, ::testing::ValuesIn(kUnusable),
                         [](const auto& info) { return std::string(info.param.name); });

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    // The search restarts one character after each match, so overlapping matches count: "aa"
    // occurs twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// A wire diameter of 0 spoils the Joule heating and leading-wire terms, not
// the batch: Z is still corrected by the inter-pellets term.
TEST(UnusableRecordTermTest, IsNamedOnceAndZStillComes) {
    ScratchFolder folder;
    writeBytes(folder.file("Parameters.ini"), "[General]\nCorrMode=0\nCoeffMode=111\n");
    writeBytes(folder.file("vekltd.tec"), "[1stage]\nT1=30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0\n");

    const CliResult run = runCli(measureArgs(folder), folder);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(occurrences(run.err, "Correction \"Leading wires\" is taken as 0"), 1u) << run.err;
    EXPECT_EQ(occurrences(run.err, "Correction \"Joule heating\" is taken as 0"), 1u) << run.err;
    EXPECT_EQ(occurrences(run.err, "Inter-pellets"), 0u) << run.err;

    const auto out = parseJson(run.out);
    ASSERT_TRUE(out) << run.out;
    int corrected = 0;
    for (const Json& ch : (*out)["channels"].array()) {
        // Channels that are not present, or whose first polarity is invalid, carry no Z to compare
        // and are skipped.
        if (!ch["present"].boolean() || !ch["polarities"][0]["valid"].boolean()) continue;
        const Json& minus = ch["polarities"][0];
        ASSERT_FALSE(minus["z"].isNull());
        EXPECT_NE(minus["z"].number(), minus["z_raw"].number()) << "the inter-pellets term still applies";
        ++corrected;
    }
    // At least one channel must have been compared; otherwise the loop would pass without checking
    // anything.
    EXPECT_GT(corrected, 0);
}

}  // namespace
}  // namespace zm::test
