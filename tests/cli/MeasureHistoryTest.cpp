// zmeter-cli measure --history FILE with a FILE that already holds
// something: a history gets the run's block after its own bytes, written its
// own way; anything else, and a file the user may not write, is refused
// and left as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CliSupport.h"
#include "common/NumberFormat.h"
#include "common/TextEncoding.h"
#include "history/HistoryCsv.h"
#include "history/HistoryFile.h"

namespace zm::test {
namespace {

namespace fs = std::filesystem;

// This record is written both as the Default entry and as the T1 entry of the fixture's
// vekltd.tec, so the run with --type T1 finds a record under that name.
constexpr const char* kRecord = "30 30 30 30 0.8 254 1.4 1.4 1.6 1.75E-5 100 0.5";
// Every successful run must add exactly this many module rows, plus one title row.
constexpr int kModules = 9;  // the simulated bench leaves channel 10 open

// One history line: the cells, each followed by a TAB, then the line end.
std::string line(const std::vector<std::string>& cells, const std::string& end = "\n") {
    std::string text;
    for (const std::string& cell : cells) text += cell + "\t";
    // This pads short rows to twelve TABs in all, so every line splits into at least 13 cells. For
    // example, the single cell "#T1" gives "#T1" plus 12 TABs, and the 12 cells from module() get
    // no extra TABs.
    for (std::size_t column = cells.size(); column < 12; ++column) text += "\t";
    return text + end;
}

// This builds one module row of 12 cells: ten figures, "OK", and a last figure. Each '@' becomes
// the given decimal separator, so with "," the figure "1@613" turns into "1,613".
std::vector<std::string> module(const char* separator) {
    std::vector<std::string> cells;
    for (const char* figure : {"1@613", "67@10", "67@20", "67@15", "2@51", "2@52", "2@52", "0@81", "0@82", "0@82"}) {
        std::string cell = figure;
        cell.replace(cell.find('@'), 1, separator);
        cells.push_back(cell);
    }
    cells.push_back("OK");
    cells.push_back(std::string("1") + separator + "04110");
    return cells;
}

// This writes a little-endian byte order mark and then each byte followed by a zero byte. It only
// gives correct UTF-16 for ASCII input.
std::string utf16le(const std::string& ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

// UTF-16LE text (no surrogates in these tests) as UTF-8.
std::string fromUtf16le(const std::string& bytes) {
    // An odd byte count cannot be whole code units, so a marker text comes back that no expected
    // line can match.
    if (bytes.size() % 2 != 0) return "<odd length>";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        // The two bytes are joined low byte first. Each code unit then becomes one, two or three
        // UTF-8 bytes. For example, 0x00B0 gives 0xC0|(0xB0>>6)=0xC2 and 0x80|(0xB0&0x3F)=0xB0.
        const unsigned c = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | c >> 6);
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | c >> 12);
            out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Deterministic noise.
std::string randomBytes(std::size_t n) {
    std::string bytes;
    // This is a xorshift32 generator with a fixed seed, so each run produces the same 4096 bytes
    // and the expected refusal message stays stable.
    std::uint32_t x = 2463534242u;
    for (std::size_t i = 0; i < n; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes += static_cast<char>(x & 0xFF);
    }
    return bytes;
}

class MeasureIntoExistingFile : public ::testing::Test {
protected:
    // These two files go into the user folder passed with --user-folder before every test. The
    // measure command reads its settings and type records from them.
    void SetUp() override {
        writeBytes(folder.file("Parameters.ini"),
                   "[General]\nCorrMode=0\nCoeffMode=111\nCoolerType=0\n[RefTemperature]\nChoice=250\n");
        writeBytes(folder.file("vekltd.tec"), std::string("[1stage]\nDefault=") + kRecord + "\nT1=" + kRecord + "\n");
    }

    CliResult measureInto(const std::string& path) {
        // The run is simulated, and its JSON output goes to stdout. The history path is the only
        // argument that changes from case to case.
        return runCli({"measure", "--simulate", "--time-scale", "50", "--time", "2", "--current", "30", "--format",
                       "json", "--user-folder", folder.path(), "--type", "T1", "--history", path},
                      folder);
    }

    // Everything in the folder but the files the fixture, runCli and the
    // results database keep there.
    std::vector<std::string> strayFiles() const {
        // Names on the allow-list are expected to be there. Anything else, such as a temporary or
        // backup copy, shows that a run left a file behind.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.path())) {
            const std::string name = entry.path().filename().string();
            if (name != "Parameters.ini" && name != "vekltd.tec" && name != "h.txt" && name != "results.sqlite" &&
                !name.starts_with("cli-"))
                names.push_back(name);
        }
        return names;
    }

    ScratchFolder folder;
    // Both tests remove and rewrite this one path for each case.
    std::string history = folder.file("h.txt");
};

struct Refused {
    const char* name;
    std::string bytes;
    // These permissions are set after the bytes are written. The run must leave them unchanged.
    fs::perms perms;
    const char* why;  // part of the message
};

// This set includes owner_write, so the CLI may append to the file.
const fs::perms kReadWrite = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
// This set leaves out write permission for everyone, which the CLI must report as read-only.
const fs::perms kReadOnly = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
// This text is a title row followed by one module row that uses '.' as the decimal separator.
const std::string kHistoryText = line({"#T1  Ambient T = 23.4"}) + line(module("."));

TEST_F(MeasureIntoExistingFile, WhatIsNoHistoryOrMayNotBeWrittenIsRefusedAndLeftAsItWas) {
    const Refused cases[] = {
        {"binary", std::string("\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x02\0\x3E\0", 20) + "\t1.5\t\n", kReadWrite,
         "binary data"},
        {"random bytes", randomBytes(4096), kReadWrite, "is not a history file"},
        {"plain text", "Batch 17\nall modules passed\n", kReadWrite, "line 1 is not a row of TAB-separated cells"},
        {"CSV export", std::string(kCsvNamesLine) + "\r\n;1;1.613;67.1;67.2;67.15;2.51;2.52;2.52;0.81;0.82;0.82;OK;1\r\n",
         kReadWrite, "TAB-separated"},
        {"undecodable", line({"#\x98\x81 batch"}), kReadWrite, "neither UTF-8 nor"},
        {"text in a number cell", kHistoryText + line({"1.613", "abc"}), kReadWrite,
         "line 3, column 2 holds \"abc\" where a number belongs"},
        {"damaged UTF-16", utf16le(kHistoryText) + "x", kReadWrite, "UTF-16 text is damaged"},
        {"read-only history", kHistoryText, kReadOnly, "is read-only"},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        // Removing the file first lets writeBytes create it fresh, even when the previous case
        // left it read-only.
        fs::remove(history);
        writeBytes(history, c.bytes);
        fs::permissions(history, c.perms);

        const CliResult run = measureInto(history);
        // Every refusal must exit with code 1, name its reason, and report that nothing was added.
        // It must also leave the file's bytes, its permissions and the folder exactly as they
        // were.
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.err.find(c.why), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("nothing was added"), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("rows added"), std::string::npos) << run.err;
        EXPECT_EQ(readBytes(history), c.bytes);
        EXPECT_EQ(fs::status(history).permissions(), c.perms);
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});
    }
}

// This is the encoding the appended block is expected to use, so that it can be turned back into
// UTF-8 for checking.
enum class Encoding { Utf8, Cp1251, Cp1252, Utf16Le };

struct Styled {
    const char* name;
    std::string bytes;
    Encoding encoding;
    bool crlf;
    char separator;
    // When this is set, the appended part must start with a line end that completes the file's
    // unfinished last line.
    bool lineEndFirst;  // the file's last line had no line end
};

// Only the appended part is converted to UTF-8. UTF-8 text is returned unchanged.
std::string decoded(const std::string& tail, Encoding encoding) {
    switch (encoding) {
        case Encoding::Cp1251:
            return decodeWindows1251(tail);
        case Encoding::Cp1252:
            return decodeWindows1252(tail);
        case Encoding::Utf16Le:
            return fromUtf16le(tail);
        case Encoding::Utf8:
            break;
    }
    return tail;
}

std::vector<std::string> cellsOf(const std::string& text) {
    // Splitting starts from one empty cell, so n TABs give n+1 cells. A trailing TAB therefore
    // leaves an empty last cell.
    std::vector<std::string> cells(1);
    for (const char c : text) {
        if (c == '\t') cells.emplace_back();
        else cells.back() += c;
    }
    return cells;
}

TEST_F(MeasureIntoExistingFile, TheBlockGoesAfterTheFilesBytesWrittenTheFilesWay) {
    const std::string windowsTitle = "#\xD2\xC5\xD1\xD2  Ambient T [\xB0\xD1] = 23,4 Reference T [\xB0\xD1]  = 25,0";
    const std::string westernTitle = "#K\xFCvette M\xFCller  Ambient T = 23,4";
    std::vector<std::string> wide = module(".");
    // Adding these two cells makes 14 cells, so line() adds no padding and the row carries cells
    // past the twelfth.
    wide.insert(wide.end(), {"note", "kept"});  // cells past column 12
    const Styled cases[] = {
        {"written here", kHistoryText, Encoding::Utf8, false, '.', false},
        {"Windows, Russian", line({windowsTitle}, "\r\n") + line(module(","), "\r\n") + line(module(","), "\r\n"),
         Encoding::Cp1251, true, ',', false},
        {"Windows, Western", line({westernTitle}, "\r\n") + line(module(","), "\r\n"), Encoding::Cp1252, true, ',',
         false},
        {"UTF-16", utf16le(line({"#T1"}, "\r\n") + line(module("."), "\r\n")), Encoding::Utf16Le, true, '.', false},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF" + line({"#T1 \xC2\xB0"}, "\r\n") + line(module("."), "\r\n"),
         Encoding::Utf8, true, '.', false},
        {"cells past column 12", line({"#T1"}) + std::string(line(wide)), Encoding::Utf8, false, '.', false},
        {"last line without its end", line({"#T1"}) + line(module("."), ""), Encoding::Utf8, false, '.', true},
        {"empty", "", Encoding::Utf8, false, '.', false},
    };
    for (const Styled& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(history);
        writeBytes(history, c.bytes);
        fs::permissions(history, kReadWrite);
        // Each starting file must load as a history. Its parsed rows are kept so they can be
        // compared with the rows after the run.
        const Result<std::vector<HistoryCells>> before = readHistoryFile(history, NumberFormat::invariant());
        ASSERT_TRUE(before.ok()) << before.error();

        const CliResult run = measureInto(history);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.err.find("9 rows added"), std::string::npos) << run.err;
        EXPECT_EQ(fs::status(history).permissions(), kReadWrite);
        EXPECT_EQ(strayFiles(), std::vector<std::string>{});

        const std::string after = readBytes(history);
        ASSERT_GE(after.size(), c.bytes.size());
        // The run may only add bytes after the original ones. It must never rewrite anything
        // before them.
        EXPECT_EQ(after.substr(0, c.bytes.size()), c.bytes) << "the file's own bytes stay as they were";
        std::string text = decoded(after.substr(c.bytes.size()), c.encoding);
        const std::string lineEnd = c.crlf ? "\r\n" : "\n";
        if (c.lineEndFirst) {
            ASSERT_EQ(text.substr(0, lineEnd.size()), lineEnd);
            text.erase(0, lineEnd.size());
        }

        // One title and nine module rows, each ended the file's way.
        std::vector<std::string> lines;
        // The text is split on the file's own line end. A missing end on the last line fails the
        // check, because every appended line must be ended.
        for (std::size_t start = 0; start < text.size();) {
            const std::size_t end = text.find(lineEnd, start);
            ASSERT_NE(end, std::string::npos) << text;
            lines.push_back(text.substr(start, end - start));
            start = end + lineEnd.size();
        }
        ASSERT_EQ(lines.size(), 1u + kModules) << text;
        // The title row starts with "#T1" and two spaces, whatever encoding it was written in.
        EXPECT_EQ(lines[0].rfind("#T1  ", 0), 0u) << lines[0];
        // The title must also carry the reference temperature label. The Windows-1252 case expects
        // its own variant of this label text.
        const char* reference = c.encoding == Encoding::Cp1252 ? "Reference T [\xC2\xB0?]" : "Reference T [°С]";
        EXPECT_NE(lines[0].find(reference), std::string::npos) << lines[0];
        const char other = c.separator == '.' ? ',' : '.';
        for (int m = 1; m <= kModules; ++m) {
            // A '\r' left over here would mean a CRLF line end inside an LF file.
            EXPECT_EQ(lines[m].find('\r'), std::string::npos);
            const std::vector<std::string> cells = cellsOf(lines[m]);
            // Each module row has 12 cells and then 12 TABs, which gives 13 cells.
            ASSERT_EQ(cells.size(), 13u) << lines[m];
            // In module() these columns hold decimal figures, so they must use the file's
            // separator and never the other one.
            for (int column : {0, 1, 6, 11}) {
                EXPECT_NE(cells[column].find(c.separator), std::string::npos) << lines[m];
                EXPECT_EQ(cells[column].find(other), std::string::npos) << lines[m];
            }
        }

        // And the program loads the whole of it.
        const Result<std::vector<HistoryCells>> loaded = readHistoryFile(history, NumberFormat::invariant());
        ASSERT_TRUE(loaded.ok()) << loaded.error();
        // The file now holds the earlier rows, one title row and nine module rows. The earlier
        // rows must parse exactly as before.
        ASSERT_EQ(loaded.value().size(), before.value().size() + 1 + kModules);
        for (std::size_t r = 0; r < before.value().size(); ++r) EXPECT_EQ(loaded.value()[r], before.value()[r]) << "row " << r;
        // In the parsed rows, the new title text sits in column 1 of the first appended row.
        EXPECT_EQ(loaded.value()[before.value().size()][1].rfind("#T1  ", 0), 0u);
    }
}

}  // namespace
}  // namespace zm::test
