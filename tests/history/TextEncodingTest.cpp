#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

#include "common/TextEncoding.h"

namespace zm {
namespace {

// The C library's converter, used as an independent reference.
std::string iconvToUtf8(const char* codePage, unsigned char byte, bool& defined) {
    iconv_t cd = iconv_open("UTF-8", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        defined = false;
        return {};
    }
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char* inPtr = in;
    char* outPtr = out;
    std::size_t inLeft = 1, outLeft = sizeof out;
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
        for (int b = 0x80; b <= 0xFF; ++b) {
            bool defined = false;
            const std::string expected = iconvToUtf8(page.name, static_cast<unsigned char>(b), defined);
            const std::string got = page.decode(std::string(1, static_cast<char>(b)));
            if (defined) {
                EXPECT_EQ(got, expected) << page.name << " byte " << b;
                ++checked;
            } else {
                EXPECT_EQ(got, "\xEF\xBF\xBD") << page.name << " undefined byte " << b;
            }
        }
        if (checked == 0) GTEST_SKIP() << "no iconv for " << page.name;
        EXPECT_GE(checked, 123) << page.name;
    }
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
    for (const Case& c : cases) EXPECT_EQ(guessLegacyCodePage(c.bytes), c.expected) << c.name;
}

TEST(TextEncoding, FilesBecomeUtf8) {
    EXPECT_EQ(textFileToUtf8("\xEF\xBB\xBF" "abc \xD0\x96"), "abc \xD0\x96");  // BOM dropped
    EXPECT_EQ(textFileToUtf8("#\xD2\xC2 [\xB0\xD1]"), "#ТВ [°С]");
    EXPECT_EQ(textFileToUtf8("M\xFCller"), "Müller");
    EXPECT_EQ(textFileToUtf8(""), "");
}

}  // namespace
}  // namespace zm
