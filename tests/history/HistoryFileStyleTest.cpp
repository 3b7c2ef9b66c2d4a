// Telling a history file's encoding, decimal separator and line ends, and
// telling a history file from anything else.
#include <gtest/gtest.h>

#include "history/HistoryFile.h"
#include "history/HistoryFileStyle.h"
#include "HistoryTestSupport.h"

namespace zm {
namespace {

// Builds one history line: the given cells, three empty trailing cells, then the line end.
std::string row(const std::string& cells, const std::string& end = "\n") { return cells + "\t\t\t" + end; }

// A module line with point decimals and OK in the check column. kCommaModule uses commas and
// leaves the check empty.
const std::string kModule = "1.613\t67.10\t67.20\t67.15\t2.51\t2.52\t2.52\t0.81\t0.82\t0.82\tOK\t1.04110";
const std::string kCommaModule = "1,613\t67,10\t67,20\t67,15\t2,51\t2,52\t2,52\t0,81\t0,82\t0,82\t\t1,04110";

// What checkHistoryBytes should report for the bytes: the encoding, the decimal separator, whether
// line ends are CR LF, and whether the data stop inside a line.
struct StyleCase {
    const char* name;
    std::string bytes;
    HistoryEncoding encoding;
    char separator;
    bool crlf;
    bool endsMidLine;
};

TEST(HistoryFileStyle, EncodingSeparatorAndLineEndsAreTheFilesOwn) {
    // Empty input defaults to UTF-8, a point and LF. Text that is not UTF-8 is placed in one of
    // the two Windows code pages. A code-page file without line ends counts as CR LF, and without
    // any figure its separator stays '.'. A byte order mark selects UTF-16 of either order. The
    // separator and the line end follow the majority of lines: two comma lines outweigh one point
    // line. NAN and INF cells pass as figures.
    const StyleCase cases[] = {
        {"empty", "", HistoryEncoding::Utf8, '.', false, false},
        {"UTF-8", row("#T1 \xC2\xB0") + row(kModule), HistoryEncoding::Utf8, '.', false, false},
        {"Russian Windows", row("#\xD2\xC5\xD1\xD2 \xB0\xD1", "\r\n") + row(kCommaModule, "\r\n"),
         HistoryEncoding::Windows1251, ',', true, false},
        {"Western Windows", row("#M\xFCller K\xFCvette", "\r\n") + row(kCommaModule, "\r\n"),
         HistoryEncoding::Windows1252, ',', true, false},
        {"a Windows file without line ends", row("#\xD2\xC5\xD1\xD2", ""), HistoryEncoding::Windows1251, '.', true,
         true},
        {"UTF-16 little endian", std::string("\xFF\xFE#\0\t\0\r\0\n\0" "1\0,\0" "5\0\t\0", 18),
         HistoryEncoding::Utf16Le, ',', true, true},
        {"UTF-16 big endian", std::string("\xFE\xFF\0#\0\t\0\n", 8), HistoryEncoding::Utf16Be, '.', false, false},
        {"mostly commas", row(kCommaModule) + row(kCommaModule) + row(kModule), HistoryEncoding::Utf8, ',', false,
         false},
        {"mostly CR LF", row(kModule, "\r\n") + row(kModule, "\r\n") + row(kModule), HistoryEncoding::Utf8, '.', true,
         false},
        {"NAN and INF of older files, empty and blank rows",
         row("NAN\t-INF\tnan\t\t") + "\n" + row("") + row("#t"), HistoryEncoding::Utf8, '.', false, false},
        {"last line without its end", row("#T1") + row(kModule, ""), HistoryEncoding::Utf8, '.', false, true},
    };
    for (const StyleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<HistoryFileStyle> style = checkHistoryBytes(c.bytes);
        ASSERT_TRUE(style.ok()) << style.error();
        EXPECT_EQ(style->encoding, c.encoding);
        EXPECT_EQ(style->decimalSeparator, c.separator);
        EXPECT_EQ(style->crlf, c.crlf);
        EXPECT_EQ(style->endsMidLine, c.endsMidLine);
    }
}

TEST(HistoryFileStyle, WhatIsNoHistoryIsToldWithTheLine) {
    // Each case gives a fragment the error must contain, with its 1-based line and column. Binary
    // bytes, a CR that ends no line, a line without TAB, and a word where a figure belongs all
    // fail. So do bytes valid in neither code page, damaged UTF-16, figures that are too large,
    // and over-long lines.
    const struct {
        const char* name;
        std::string bytes;
        const char* problem;
    } cases[] = {
        {"NUL", row("#T1") + std::string("1.5\0\t", 5), "line 2 holds binary data"},
        {"escape", row(kModule) + "\x1B[0m\t\n", "line 2 holds binary data"},
        {"lone CR", "#T1\t\r1.5\t\n", "line 1 holds a CR that ends no line"},
        {"no TAB", row("#T1") + "just words\n", "line 2 is not a row of TAB-separated cells"},
        {"a word for a number", row("#T1") + row("1.5\t67.10\tgood"), "line 2, column 3 holds \"good\" where"},
        {"a word for the coefficient", row(kModule.substr(0, kModule.rfind('\t')) + "\tK"), "line 1, column 12"},
        {"undefined in both code pages", row("#\x98\x81"), "neither UTF-8 nor"},
        {"UTF-16 of odd length", std::string("\xFF\xFE#\0\t", 5), "UTF-16 text is damaged"},
        {"UTF-16 lone surrogate", std::string("\xFF\xFE\x00\xDC\t\0", 6), "UTF-16 text is damaged"},
        {"UTF-16 binary", std::string("\xFF\xFE\x01\0\t\0", 6), "line 1 holds binary data"},
        {"a figure no module has", row("#T1") + row("1e308\t67.10"), "line 2, column 1 holds \"1e308\", beyond any"},
        {"a long plain figure", row("#T1") + row("1.5\t-12345678901234567.0"), "line 2, column 2 holds"},
        {"beyond a double", row("#T1") + row("1.5\t1e400"), "line 2, column 2 holds \"1e400\" where a number"},
        {"digits beyond a double", row("#T1") + row(std::string(500, '7')), "line 2, column 1 holds"},
        {"a line of 2 MB", row("#T1") + std::string(2 << 20, '1') + "\t\n", "line 2 is longer than any history row"},
        // The cell is shown in printable ASCII, and its beginning only.
        {"bytes for a number", row("#T1") + row("1.5\t\xFF\xFE\xE9"),
         "line 2, column 2 holds \"\\xFF\\xFE\\xE9\" where a number belongs"},
        {"a long word for a number", row("#T1") + row("1.5\t" + std::string(100000, 'x')),
         "line 2, column 2 holds \"xxxxxxxxxxxxxxxxxxxxxxxx...\" where a number belongs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<HistoryFileStyle> check = checkHistoryBytes(c.bytes);
        EXPECT_FALSE(check.ok());
        EXPECT_NE(check.error().find(c.problem), std::string::npos) << check.error().substr(0, 300);
    }
    // Figures up to the largest, in any notation.
    EXPECT_TRUE(checkHistoryBytes(row("1e15\t-999999999999999\t1.75E-5\t1,5e3")).ok());
    // The check column holds any text.
    EXPECT_TRUE(checkHistoryBytes(row(kModule.substr(0, kModule.find("OK")) + "n/a\t1.0")).ok());
}

TEST(HistoryFileStyle, AFileIsReadInPiecesAndLinesAcrossThemCount) {
    test::ScratchFolder folder;
    const std::string path = folder.file("h.txt");
    // Lines of 100 bytes do not divide the 1 MiB pieces: some cross a boundary.
    std::string bytes = row("#\xD2\xC5\xD1\xD2", "\r\n");
    // Spaces bring each module line to exactly 100 bytes: the cells, the 5 bytes of three TABs and
    // CR LF, then padding.
    const std::string module = row(kCommaModule + std::string(100 - kCommaModule.size() - 5, ' '), "\r\n");
    ASSERT_EQ(module.size(), 100u);
    while (bytes.size() < 3u << 20) bytes += module;
    test::writeBytes(path, bytes);
    const Result<CheckedHistoryFile> check = checkHistoryFile(path);
    ASSERT_TRUE(check.ok()) << check.error();
    EXPECT_EQ(check->style.encoding, HistoryEncoding::Windows1251);
    EXPECT_EQ(check->style.decimalSeparator, ',');
    EXPECT_TRUE(check->style.crlf);
    EXPECT_FALSE(check->style.endsMidLine);
    EXPECT_EQ(check->stamp.size, static_cast<std::int64_t>(bytes.size()));

    // The title line is 10 bytes, so bytes.size() / 100 is the number of modules, and +1 adds the
    // title. The bad line appended next is line lines + 1.
    const long lines = static_cast<long>(bytes.size() / 100) + 1;  // the title and the modules
    test::writeBytes(path, bytes + "1,5\tbad\t\r\n");
    EXPECT_EQ(checkHistoryFile(path).error(),
              "line " + std::to_string(lines + 1) + ", column 2 holds \"bad\" where a number belongs");
    // A folder and a missing path each fail with their own message.
    EXPECT_EQ(checkHistoryFile(folder.path().string()).error(), "it is a folder");
    EXPECT_NE(checkHistoryFile(folder.file("none.txt")).error().find("cannot be read"), std::string::npos);
}

// encodeInStyle converts UTF-8 text into the style's encoding and turns '\n' into CR LF when crlf
// is set. A default style leaves the text unchanged, and a character the code page lacks becomes
// '?'. For UTF-16, a four-byte UTF-8 character becomes a surrogate pair in the style's byte order.
TEST(HistoryFileStyle, TextIsWrittenInTheStylesEncodingAndLineEnds) {
    const std::string text = "#\xD0\xA2 [\xC2\xB0\xD0\xA1]\t1.5\n";  // "#Т [°С]"
    HistoryFileStyle style;
    EXPECT_EQ(encodeInStyle(text, style), text);
    style.crlf = true;
    EXPECT_EQ(encodeInStyle(text, style), "#\xD0\xA2 [\xC2\xB0\xD0\xA1]\t1.5\r\n");
    style.encoding = HistoryEncoding::Windows1251;
    EXPECT_EQ(encodeInStyle(text, style), "#\xD2 [\xB0\xD1]\t1.5\r\n");
    style.encoding = HistoryEncoding::Windows1252;
    EXPECT_EQ(encodeInStyle(text, style), "#? [\xB0?]\t1.5\r\n") << "what the code page lacks";
    style.encoding = HistoryEncoding::Utf16Le;
    style.crlf = false;
    EXPECT_EQ(encodeInStyle("#\xF0\x9F\x98\x80\n", style), std::string("#\0\x3D\xD8\x00\xDE\n\0", 8));
    style.encoding = HistoryEncoding::Utf16Be;
    EXPECT_EQ(encodeInStyle("\xD0\xA1\n", style), std::string("\x04\x21\0\n", 4));
}

// decodeUtf16 needs a byte order mark, which sets the byte order and is dropped; a mark alone
// gives empty text. A high surrogate must be followed by a low one, at the end of the data as
// elsewhere, or decoding fails.
TEST(HistoryFileStyle, Utf16DecodesBothByteOrdersAndSurrogatePairs) {
    EXPECT_EQ(decodeUtf16(std::string("\xFF\xFE" "A\0\x21\x04\x3D\xD8\x00\xDE", 10)), "A\xD0\xA1\xF0\x9F\x98\x80");
    EXPECT_EQ(decodeUtf16(std::string("\xFE\xFF\0A\x04\x21", 6)), "A\xD0\xA1");
    EXPECT_EQ(decodeUtf16("\xFF\xFE"), "");
    EXPECT_FALSE(decodeUtf16(std::string("\xFF\xFE\x3D\xD8", 4))) << "a high surrogate at the end";
    EXPECT_FALSE(decodeUtf16(std::string("\xFF\xFE\x3D\xD8" "A\0", 6))) << "a high surrogate alone";
    EXPECT_FALSE(decodeUtf16("AB")) << "no byte order mark";
}

// readHistoryFile decodes the UTF-16 file into UTF-8 cells, and figures come back under the given
// format: 1,5 becomes 1.5 under the invariant format. A file cut to an odd number of bytes fails
// to load.
TEST(HistoryFileStyle, AUtf16HistoryLoads) {
    test::ScratchFolder folder;
    const std::string path = folder.file("h.txt");
    test::writeBytes(path, std::string("\xFF\xFE#\0\x21\x04\t\0\r\0\n\0" "1\0,\0" "5\0\t\0\n\0", 22));
    const Result<std::vector<HistoryCells>> file = readHistoryFile(path, NumberFormat::invariant());
    ASSERT_TRUE(file.ok()) << file.error();
    ASSERT_EQ(file.value().size(), 2u);
    EXPECT_EQ(file.value()[0][1], "#\xD0\xA1");
    EXPECT_EQ(file.value()[1][1], "1.5");
    test::writeBytes(path, std::string("\xFF\xFE#", 3));
    EXPECT_FALSE(readHistoryFile(path, NumberFormat::invariant()).ok());
}

}  // namespace
}  // namespace zm
