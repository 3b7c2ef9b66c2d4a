/*
 * Checks the text-encoding helpers: Windows-1251 and Windows-1252 decoding against the C library's
 * iconv, UTF-8 validation, and the guess between the two code pages. It also checks file bytes
 * turned into UTF-8 and a decode and encode pair that gives back the exact file bytes. Further
 * tests cover encoding UTF-8 into a code page, case folding of names, and telling bytes that are
 * not text apart with a readable reason.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <random>
#include <string>

#include "common/TextEncoding.h"

namespace zm {
namespace {

// The C library's converter, used as an independent reference.
std::string iconvToUtf8(const char* codePage, unsigned char byte, bool& defined) {
    // If iconv has no converter for the code page, defined comes back false and nothing is
    // converted.
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        defined = false;
        return {};
    }
    char in[1] = {static_cast<char>(byte)};
    // Eight bytes hold the UTF-8 of any single character, which takes at most four.
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
    // iconv returns -1 when the byte has no character in the code page, which marks the byte
    // undefined; otherwise outPtr has moved past the UTF-8 written.
    defined = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    iconv_close(cd);
    return std::string(out, outPtr);
}

TEST(TextEncoding, CodePageTablesAgreeWithTheCLibrary) {
    struct Page {
        const char* name;
        std::string (*decode)(std::string_view);
    };
    for (const Page page : {Page{"CP1251", decodeWindows1251}, Page{"CP1252", decodeWindows1252}}) {
        int checked = 0;
        // Only the upper half is compared, since bytes below 0x80 are ASCII in both code pages.
        for (int b = 0x80; b <= 0xFF; ++b) {
            bool defined = false;
            const std::string expected = iconvToUtf8(page.name, static_cast<unsigned char>(b), defined);
            const std::string got = page.decode(std::string(1, static_cast<char>(b)));
            if (defined) {
                EXPECT_EQ(got, expected) << page.name << " byte " << b;
                ++checked;
            } else {
                // A byte the code page leaves undefined must decode to U+FFFD, the replacement
                // character.
                EXPECT_EQ(got, "\xEF\xBF\xBD") << page.name << " undefined byte " << b;
            }
        }
        // No defined byte at all means the C library lacks this code page, so the test is skipped
        // rather than failed.
        if (checked == 0) GTEST_SKIP() << "no iconv for " << page.name;
        // At least 123 of the 128 upper bytes must have been compared, so a converter that rejects
        // most of the page can't let the test pass.
        EXPECT_GE(checked, 123) << page.name;
    }
    // Plain ASCII, with its tab and comma, comes out unchanged.
    EXPECT_EQ(decodeWindows1251("abc\t1,5"), "abc\t1,5");
}

TEST(TextEncoding, Utf8Validation) {
    struct Case {
        std::string bytes;
        bool valid;
    };
    const Case cases[] = {
        {"plain ASCII", true},
        {"\xD0\x9F\xD1\x80\xD0\xB8", true},       // Cyrillic
        {"\xE2\x82\xAC \xF0\x9F\x98\x80", true},  // euro sign, emoji
        {"\xC0\xAF", false},                      // overlong "/"
        {"\xE0\x80\xAF", false},                  // overlong, three bytes
        {"\xED\xA0\x80", false},                  // surrogate
        {"\xF4\x90\x80\x80", false},              // above U+10FFFF
        {"\xD0", false},                          // cut short
        {"\xCF\xE0\xF0", false},                  // Windows-1251 "Пар"
        {"\x80", false},                          // lone continuation byte
    };
    for (const Case& c : cases) EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
}

TEST(TextEncoding, TheLikelierCodePageIsChosen) {
    struct Case {
        const char* name;
        std::string bytes;
        LegacyCodePage expected;
    };
    const Case cases[] = {
        {"Russian words", "\xCF\xE0\xF0\xF2\xE8\xFF \xB9 5", LegacyCodePage::Windows1251},
        {"degree Celsius with Cyrillic Es", "Reference T [\xB0\xD1] = 25.0", LegacyCodePage::Windows1251},
        {"German words", "Gr\xF6\xDF" "e f\xFCr M\xFCller", LegacyCodePage::Windows1252},
        {"French word", "caf\xE9 cr\xE8me", LegacyCodePage::Windows1252},
        {"byte undefined in 1252", "\x81\xE9t\xE9", LegacyCodePage::Windows1251},
        {"byte undefined in 1251", "\x98\xCF\xE0\xF0", LegacyCodePage::Windows1252},
    };
    // A byte that one page leaves undefined decides for the other page, even when the rest of the
    // text would fit either.
    for (const Case& c : cases) EXPECT_EQ(guessLegacyCodePage(c.bytes), c.expected) << c.name;
}

TEST(TextEncoding, FilesBecomeUtf8) {
    EXPECT_EQ(textFileToUtf8("\xEF\xBB\xBF" "abc \xD0\x96"), "abc \xD0\x96");  // BOM dropped
    // Code-page bytes are converted after the page is guessed; here the Cyrillic letters and the
    // degree sign choose Windows-1251.
    EXPECT_EQ(textFileToUtf8("#\xD2\xC2 [\xB0\xD1]"), "#ТВ [°С]");
    EXPECT_EQ(textFileToUtf8("M\xFCller"), "Müller");
    EXPECT_EQ(textFileToUtf8(""), "");
}

// A file read for editing is written back byte for byte: UTF-8 with or
// without its mark, and either code page with every byte (bytes the code
// page leaves undefined too).
TEST(TextEncoding, EditedFilesGoBackToTheirOwnBytes) {
    // The fixed seed makes the 20000 random inputs, each of 0 to 80 arbitrary bytes, the same on
    // every run.
    std::mt19937 rng(1251);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 80);
    for (int i = 0; i < 20000; ++i) {
        std::string bytes(static_cast<std::size_t>(length(rng)), ' ');
        for (char& c : bytes) c = static_cast<char>(byte(rng));
        const DecodedTextFile decoded = decodeTextFile(bytes);
        ASSERT_TRUE(isValidUtf8(decoded.text)) << "input #" << i;
        // The format recorded by decodeTextFile must be enough for encodeTextFile to restore every
        // byte, even for input that is valid in no encoding.
        ASSERT_EQ(encodeTextFile(decoded.text, decoded.format), bytes) << "input #" << i;
    }
    struct Case { const char* name; std::string bytes; TextFileFormat::Encoding encoding; std::string text; };
    const Case cases[] = {
        {"UTF-8", "K=\xD0\x96", TextFileFormat::Encoding::Utf8, "K=Ж"},
        {"ASCII, LF", "a=1\n", TextFileFormat::Encoding::Utf8, "a=1\n"},
        {"ASCII, CR LF", "a=1\r\n", TextFileFormat::Encoding::WindowsAscii, "a=1\r\n"},
        {"Windows-1251", "\xCA\xF3\xEB\xE5\xF0", TextFileFormat::Encoding::Windows1251, "Кулер"},
        {"Windows-1252", "M\xFCller", TextFileFormat::Encoding::Windows1252, "Müller"},
        {"undefined byte kept", "\x98\xCF\xE0\xF0\x81", TextFileFormat::Encoding::Windows1251, "\xC2\x98Пар\xD0\x83"},
    };
    // Plain ASCII with LF line ends counts as UTF-8, while CR LF makes it WindowsAscii. Unlike
    // decodeWindows1251, which turns undefined bytes into U+FFFD, decodeTextFile maps them to
    // characters of their own, so they survive the round trip.
    for (const Case& c : cases) {
        const DecodedTextFile decoded = decodeTextFile(c.bytes);
        EXPECT_EQ(decoded.format.encoding, c.encoding) << c.name;
        EXPECT_EQ(decoded.text, c.text) << c.name;
    }
}

TEST(TextEncoding, TextACodePageLacksHasNoBytesInIt) {
    // Characters of the page are mapped, the euro sign included. A character the page lacks, or
    // bytes that are not UTF-8, give nullopt rather than a partial result.
    EXPECT_EQ(encodeToLegacy("Тип €", LegacyCodePage::Windows1251), "\xD2\xE8\xEF \x88");
    EXPECT_EQ(encodeToLegacy("Тип", LegacyCodePage::Windows1252), std::nullopt);
    EXPECT_EQ(encodeToLegacy("基", LegacyCodePage::Windows1251), std::nullopt);
    EXPECT_EQ(encodeToLegacy("\xD0", LegacyCodePage::Windows1251), std::nullopt);  // not UTF-8
    // WindowsAscii text is written in whichever code page holds all of it, and text that fits
    // neither stays as UTF-8 bytes. A second field of true, as in the last check, puts the UTF-8
    // byte-order mark in front.
    const TextFileFormat windows{TextFileFormat::Encoding::WindowsAscii, false};
    EXPECT_EQ(encodeTextFile("Тип", windows), "\xD2\xE8\xEF");
    EXPECT_EQ(encodeTextFile("Müller", windows), "M\xFCller");
    EXPECT_EQ(encodeTextFile("Тип Müller", windows), "Тип Müller") << "neither code page: UTF-8";
    EXPECT_EQ(encodeTextFile("x", TextFileFormat{TextFileFormat::Encoding::Utf8, true}), "\xEF\xBB\xBFx");
}

TEST(TextEncoding, NamesFoldToLowerCaseAsWindowsComparesThem) {
    struct Case { const char* name; const char* folded; };
    const Case cases[] = {
        {"VEKLTD.TEC", "vekltd.tec"}, {"КУЛЕР Ёж Ї", "кулер ёж ї"}, {"ÄÖÜ ß Ÿ Ž Ł", "äöü ß ÿ ž ł"},
        {"×÷", "×÷"}, {"Ѣ Ґ", "ѣ ґ"}, {"\xFF" "A", "\xFF" "a"}, {"日本", "日本"},
    };
    // Letters with a lower-case form fold, while signs such as multiplication and division do not.
    // A byte that is not UTF-8 is kept as it is, and the letter after it still folds.
    for (const Case& c : cases) EXPECT_EQ(foldCase(c.name), c.folded) << c.name;
    EXPECT_TRUE(equalIgnoringCase("Comment1", "COMMENT1"));
    // Folding keeps Ё and Е apart, so names that differ only in these letters are not equal.
    EXPECT_FALSE(equalIgnoringCase("Ёлка", "Елка"));
}

TEST(TextEncoding, BytesThatAreNoTextAreToldApart) {
    struct Case { const char* name; std::string bytes; const char* reason; };
    const Case cases[] = {
        {"UTF-16 LE", std::string("\xFF\xFEx\0", 4), "UTF-16"},
        {"UTF-16 BE", std::string("\xFE\xFF\0x", 4), "UTF-16"},
        {"UTF-32 LE", std::string("\xFF\xFE\0\0x\0\0\0", 8), "UTF-32"},
        {"UTF-16 without a mark", std::string("a\0b\0c\0", 6), "UTF-16"},
        {"binary", std::string("ab\x01" "cd", 5), "binary data (byte 0x01 at offset 2)"},
        {"NUL in text", std::string("abcdef\0gh", 9), "binary data (byte 0x00 at offset 6)"},
        {"text", "a\tb\r\nc\fd\x1A", ""},
        {"code page text", "\xCA\xF3\xEB", ""},
    };
    for (const Case& c : cases) {
        // Tab, CR, LF, form feed and 0x1A count as text, as do code-page bytes above 0x7F, while
        // 0x01 and NUL are reported with their offset.
        const std::string reason = nonTextReason(c.bytes);
        // An empty expected reason means the bytes must pass as text. Otherwise the reason only
        // has to contain the expected words.
        if (std::string(c.reason).empty())
            EXPECT_EQ(reason, "") << c.name;
        else
            EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

}  // namespace
}  // namespace zm
