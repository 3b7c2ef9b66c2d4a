#include "common/TextEncoding.h"

#include <array>
#include <cstdint>

namespace zm {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kUndefined = 0;  // marks a hole in a code page table

// Bytes 0x80..0xBF of Windows-1251; 0xC0..0xFF are U+0410..U+044F.
constexpr std::array<char32_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    kUndefined, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// Bytes 0x80..0x9F of Windows-1252; 0xA0..0xFF are U+00A0..U+00FF.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC, kUndefined, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, kUndefined, 0x017D, kUndefined,  // 88
    kUndefined, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, kUndefined, 0x017E, 0x0178,  // 98
};

char32_t cp1251ToUnicode(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kCp1251High[b - 0x80];
}

char32_t cp1252ToUnicode(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    return kCp1252High[b - 0x80];
}

void appendUtf8(std::string& out, char32_t c) {
    if (c == kUndefined) c = kReplacement;
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

template <typename Table>
std::string decodeWith(std::string_view bytes, Table toUnicode) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char ch : bytes) appendUtf8(out, toUnicode(static_cast<unsigned char>(ch)));
    return out;
}

bool isAsciiLetter(unsigned char b) { return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z'); }
// Letters in the upper half that both code pages share the shape of:
// 0xC0..0xFF are Cyrillic in 1251 and accented Latin in 1252 (bar two signs).
bool isHighLetter(unsigned char b) { return b >= 0xC0; }
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

bool isValidUtf8(std::string_view bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t c = 0, minimum = 0;
        if ((b & 0xE0) == 0xC0) {
            length = 2, c = b & 0x1F, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, c = b & 0x0F, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, c = b & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        if (i + length > n) return false;
        for (int k = 1; k < length; ++k) {
            if (!isContinuation(p[i + k])) return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::string decodeWindows1251(std::string_view bytes) { return decodeWith(bytes, cp1251ToUnicode); }
std::string decodeWindows1252(std::string_view bytes) { return decodeWith(bytes, cp1252ToUnicode); }

std::string decodeLegacy(std::string_view bytes, LegacyCodePage codePage) {
    return codePage == LegacyCodePage::Windows1251 ? decodeWindows1251(bytes) : decodeWindows1252(bytes);
}

LegacyCodePage guessLegacyCodePage(std::string_view bytes) {
    // Russian words are runs of upper-half bytes; Western words are Latin
    // letters with the odd accented one in between. Score each upper-half
    // letter by its neighbours.
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    long cyrillic = 0, latin = 0;
    bool undefinedIn1252 = false, undefinedIn1251 = false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b >= 0x80 && b < 0xA0) {
            undefinedIn1252 = undefinedIn1252 || cp1252ToUnicode(b) == kUndefined;
            undefinedIn1251 = undefinedIn1251 || cp1251ToUnicode(b) == kUndefined;
        }
        if (!isHighLetter(b)) continue;
        const unsigned char before = i > 0 ? p[i - 1] : ' ';
        const unsigned char after = i + 1 < n ? p[i + 1] : ' ';
        if (isAsciiLetter(before) || isAsciiLetter(after))
            ++latin;
        else if (isHighLetter(before) || isHighLetter(after))
            ++cyrillic;
    }
    if (undefinedIn1252 != undefinedIn1251)
        return undefinedIn1252 ? LegacyCodePage::Windows1251 : LegacyCodePage::Windows1252;
    return latin > cyrillic ? LegacyCodePage::Windows1252 : LegacyCodePage::Windows1251;
}

std::string textFileToUtf8(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    if (isValidUtf8(bytes)) {
        if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
        return std::string(bytes);
    }
    return decodeLegacy(bytes, guessLegacyCodePage(bytes));
}

}  // namespace zm
