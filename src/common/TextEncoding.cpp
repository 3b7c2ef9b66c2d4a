/*
 * Converts text between UTF-8 and the two Windows code pages. Decoding sends each byte through a
 * per-page function (ASCII as it is, a run computed by offset, a table for the rest) and appends
 * the UTF-8 of the result. Encoding walks the UTF-8 one code point at a time and looks each one up
 * in a sorted reverse table of the page's upper half. guessLegacyCodePage picks a page from
 * undefined bytes and the neighbours of letters, and decodeTextFile records that choice in a
 * TextFileFormat so that encodeTextFile can write the text back in it. The reverse tables are
 * built from the same lossless mapping that decodeTextFile uses.
 */
#include "common/TextEncoding.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>

namespace zm {

// The code point's range sets the length, and its bits are spread six per continuation byte after
// a lead byte that carries the length. For example, U+0410 (below 0x800) gives 0xC0|(0x410>>6) =
// 0xD0, then 0x80|0x10 = 0x90. Every value from 0x10000 up takes the four-byte form.
void appendUtf8CodePoint(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

namespace {

// What decodeLegacy writes for a hole in a table, through appendUtf8.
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

// Only 0x80..0xBF reads the table, so the index b - 0x80 stays within 0..63. The run above 0xC0 is
// computed, e.g. 0xC0 gives U+0410 and 0xFF gives U+044F.
char32_t cp1251ToUnicode(unsigned char b) {
    if (b < 0x80) return b;
    if (b >= 0xC0) return 0x0410 + (b - 0xC0);
    return kCp1251High[b - 0x80];
}

// ASCII and 0xA0..0xFF map to the same number, and only 0x80..0x9F reads the table, at index
// 0..31.
char32_t cp1252ToUnicode(unsigned char b) {
    if (b < 0x80 || b >= 0xA0) return b;
    return kCp1252High[b - 0x80];
}

// A decoded byte, with bytes the code page leaves undefined shown as U+FFFD.
void appendUtf8(std::string& out, char32_t c) { appendUtf8CodePoint(out, c == kUndefined ? kReplacement : c); }

// Takes the byte-to-code-point function as a parameter so both pages share one loop. The byte is
// cast to unsigned char so that bytes above 0x7F index the tables as 0x80..0xFF and not as
// negative numbers. Reserving twice the input is only a starting size, since an upper-half byte
// can become two or three UTF-8 bytes.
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
// 10xxxxxx: a byte that continues a multi-byte sequence and can never start one.
bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }


// One code point of well-formed UTF-8 at `i`, moving `i` past it; nothing
// (and `i` unchanged) for a malformed sequence.
std::optional<char32_t> nextUtf8(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    // The length comes from the lead byte alone. A stray continuation byte (0x80..0xBF) gets 0 and
    // is refused. Lead bytes from 0xF8 up also get 4 here, but isValidUtf8 on the slice then
    // rejects them.
    const std::size_t length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
    // Validating just this slice rules out overlong forms, surrogates, values above U+10FFFF and
    // cut-short sequences before any bits are assembled.
    if (length == 0 || i + length > s.size() || !isValidUtf8(s.substr(i, length))) return std::nullopt;
    // 0x7F >> length keeps the lead byte's payload: 0x1F for 2, 0x0F for 3, 0x07 for 4. For
    // example, D0 90 gives (0xD0 & 0x1F) << 6 | 0x10 = 0x410.
    char32_t c = b & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    i += length;
    return c;
}

// A code page as Windows converts it: an undefined byte becomes the C1
// control character of the same number.
char32_t losslessToUnicode(unsigned char b, LegacyCodePage codePage) {
    const char32_t c = codePage == LegacyCodePage::Windows1251 ? cp1251ToUnicode(b) : cp1252ToUnicode(b);
    // A hole maps to its own byte value, e.g. 0x98 in 1251 becomes U+0098, so the byte is not lost
    // as U+FFFD and encoding can find it again in upperHalf.
    return c == kUndefined ? static_cast<char32_t>(b) : c;
}

// Reverse map of one page's bytes 0x80..0xFF, sorted by code point so that byteOf can
// binary-search it. ASCII is not in it; encodeLegacyInto handles that before any lookup.
struct UpperHalf {
    std::array<std::pair<char32_t, unsigned char>, 128> entries{};  // sorted by code point
    std::optional<unsigned char> byteOf(char32_t c) const {
        // The key pairs the code point with byte 0, which sorts first among equal code points, so
        // lower_bound lands on the match when there is one.
        const auto* it = std::lower_bound(entries.begin(), entries.end(), std::make_pair(c, static_cast<unsigned char>(0)));
        if (it == entries.end() || it->first != c) return std::nullopt;
        return it->second;
    }
};

// Both tables are function-local statics built together on the first call, whichever page was
// asked for, and later calls return them by reference. Each one holds the lossless code point of
// every byte 0x80..0xFF, sorted afterwards.
const UpperHalf& upperHalf(LegacyCodePage codePage) {
    static const auto build = [](LegacyCodePage cp) {
        UpperHalf table;
        for (int b = 0x80; b <= 0xFF; ++b)
            table.entries[static_cast<std::size_t>(b - 0x80)] = {losslessToUnicode(static_cast<unsigned char>(b), cp),
                                                                 static_cast<unsigned char>(b)};
        std::sort(table.entries.begin(), table.entries.end());
        return table;
    };
    static const UpperHalf cp1251 = build(LegacyCodePage::Windows1251);
    static const UpperHalf cp1252 = build(LegacyCodePage::Windows1252);
    return codePage == LegacyCodePage::Windows1251 ? cp1251 : cp1252;
}

char32_t lowerCase(char32_t c) {
    if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 0x20 : c;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A: capital and small letters alternate, with a
        // shift at U+0138 and U+0149; U+0178 is the capital of U+00FF.
        if (c == 0x178) return 0xFF;
        // Capitals are even below U+0138 and between U+0149 and U+0178, and odd between U+0138 and
        // U+0149 and above U+0178. For example, U+0100 gives U+0101 and U+0139 gives U+013A.
        // U+0138, U+0149 and U+017F stay as they are.
        const bool capitalEven = c < 0x138 || (c > 0x149 && c < 0x178);
        const bool capitalOdd = (c > 0x138 && c < 0x149) || c > 0x178;
        if (capitalEven && c % 2 == 0) return c + 1;
        if (capitalOdd && c % 2 == 1 && c != 0x17F) return c + 1;
        return c;
    }
    // E.g. U+0401 gives U+0451; the basic alphabet U+0410..U+042F below moves by 0x20 instead.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    // Historic and extended Cyrillic letters in capital-small pairs.
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) && c % 2 == 0) return c + 1;
    return c;
}

bool isTextControl(unsigned char b) { return b == '\t' || b == '\n' || b == '\v' || b == '\f' || b == '\r' || b == 0x1A; }

// E.g. 7 gives "0x07"; the buffer of 8 fits the four characters and the NUL.
std::string hexByte(unsigned char b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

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
        // Lead patterns 110xxxxx, 1110xxxx and 11110xxx. Any other byte above 0x7F (a continuation
        // byte, or 0xF8 and up) fails at once.
        if ((b & 0xE0) == 0xC0) {
            length = 2, c = b & 0x1F, minimum = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            length = 3, c = b & 0x0F, minimum = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            length = 4, c = b & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // A sequence cut short by the end of the input fails.
        if (i + length > n) return false;
        for (int k = 1; k < length; ++k) {
            if (!isContinuation(p[i + k])) return false;
            c = (c << 6) | (p[i + k] & 0x3F);
        }
        // minimum rejects overlong forms, e.g. C0 80 gives c = 0 < 0x80. Leads 0xF5..0xF7 pass the
        // pattern but exceed U+10FFFF here, e.g. F5 80 80 80 gives 0x140000. Surrogates fail too.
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
        // Only 0x80..0x9F can be a hole in either table. A hole found in one page but not the
        // other decides the page outright below.
        if (b >= 0x80 && b < 0xA0) {
            undefinedIn1252 = undefinedIn1252 || cp1252ToUnicode(b) == kUndefined;
            undefinedIn1251 = undefinedIn1251 || cp1251ToUnicode(b) == kUndefined;
        }
        if (!isHighLetter(b)) continue;
        // The start and end of the input count as a space, so a letter at an edge is judged by its
        // single neighbour.
        const unsigned char before = i > 0 ? p[i - 1] : ' ';
        const unsigned char after = i + 1 < n ? p[i + 1] : ' ';
        // A Latin neighbour wins over an upper-half one. For example, C, a, f, 0xE9 counts one
        // latin; two upper-half bytes between spaces count two cyrillic; a lone one between spaces
        // counts for neither.
        if (isAsciiLetter(before) || isAsciiLetter(after))
            ++latin;
        else if (isHighLetter(before) || isHighLetter(after))
            ++cyrillic;
    }
    // When both pages or neither have a hole among the bytes, the letter scores decide, and a tie
    // (no letters at all included) goes to 1251.
    if (undefinedIn1252 != undefinedIn1251)
        return undefinedIn1252 ? LegacyCodePage::Windows1251 : LegacyCodePage::Windows1252;
    return latin > cyrillic ? LegacyCodePage::Windows1252 : LegacyCodePage::Windows1251;
}

std::string textFileToUtf8(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    // Valid UTF-8 wins even when a code page could also read it, and the byte order mark is
    // dropped only at the very start.
    if (isValidUtf8(bytes)) {
        if (bytes.substr(0, kBom.size()) == kBom) bytes.remove_prefix(kBom.size());
        return std::string(bytes);
    }
    return decodeLegacy(bytes, guessLegacyCodePage(bytes));
}

DecodedTextFile decodeTextFile(std::string_view bytes) {
    constexpr std::string_view kBom = "\xEF\xBB\xBF";
    DecodedTextFile out;
    if (isValidUtf8(bytes)) {
        if (bytes.substr(0, kBom.size()) == kBom) {
            bytes.remove_prefix(kBom.size());
            out.format.byteOrderMark = true;
        }
        const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        // WindowsAscii only for pure ASCII without a byte order mark that holds at least one CR
        // LF; ASCII with bare LF line ends stays Utf8.
        if (ascii && !out.format.byteOrderMark && bytes.find("\r\n") != std::string_view::npos)
            out.format.encoding = TextFileFormat::Encoding::WindowsAscii;
        out.text = std::string(bytes);
        return out;
    }
    const LegacyCodePage codePage = guessLegacyCodePage(bytes);
    out.format.encoding = codePage == LegacyCodePage::Windows1251 ? TextFileFormat::Encoding::Windows1251
                                                                  : TextFileFormat::Encoding::Windows1252;
    out.text.reserve(bytes.size() * 2);
    // Unlike decodeLegacy, this uses losslessToUnicode, so holes become C1 characters rather than
    // U+FFFD and encodeTextFile can restore the exact bytes.
    for (const char ch : bytes) appendUtf8CodePoint(out.text, losslessToUnicode(static_cast<unsigned char>(ch), codePage));
    return out;
}

namespace {

// Appends `utf8` in the code page; `missing` is asked for a character the
// code page has no byte for, or a byte that is no UTF-8: it appends a
// stand-in, or returns false to stop the encoding.
template <typename Missing>
bool encodeLegacyInto(std::string_view utf8, LegacyCodePage codePage, std::string& out, Missing missing) {
    // The output gets at most one byte per code point or per malformed byte, so the input size
    // bounds what is reserved.
    const UpperHalf& table = upperHalf(codePage);
    out.reserve(out.size() + utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> c = nextUtf8(utf8, i);
        // nextUtf8 leaves i where it was on a malformed byte, so this ++i is what moves past it;
        // missing is asked once for each such byte.
        if (!c) {
            ++i;
            if (!missing(out)) return false;
        } else if (*c < 0x80) {
            out.push_back(static_cast<char>(*c));
        } else if (const std::optional<unsigned char> b = table.byteOf(*c)) {
            out.push_back(static_cast<char>(*b));
        } else if (!missing(out)) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<std::string> encodeToLegacy(std::string_view utf8, LegacyCodePage codePage) {
    std::string out;
    // The handler refuses, so the first unmappable character or malformed byte ends the encoding
    // and no partial text is returned.
    if (!encodeLegacyInto(utf8, codePage, out, [](std::string&) { return false; })) return std::nullopt;
    return out;
}

std::string encodeToLegacyReplacing(std::string_view utf8, LegacyCodePage codePage, char replacement) {
    std::string out;
    // This handler never refuses, so the encoding always runs to the end and the bool from
    // encodeLegacyInto carries nothing here.
    encodeLegacyInto(utf8, codePage, out, [replacement](std::string& o) {
        o.push_back(replacement);
        return true;
    });
    return out;
}

std::optional<std::string> encodeTextFile(std::string_view text, const TextFileFormat& format) {
    using Encoding = TextFileFormat::Encoding;
    switch (format.encoding) {
        case Encoding::Windows1251:
            return encodeToLegacy(text, LegacyCodePage::Windows1251);
        case Encoding::Windows1252:
            return encodeToLegacy(text, LegacyCodePage::Windows1252);
        case Encoding::WindowsAscii:
            // 1251 is tried first, then 1252. When neither holds every character, the text falls
            // through to UTF-8.
            for (const LegacyCodePage codePage : {LegacyCodePage::Windows1251, LegacyCodePage::Windows1252})
                if (auto bytes = encodeToLegacy(text, codePage)) return bytes;
            break;
        case Encoding::Utf8:
            break;
    }
    // Malformed input is refused for UTF-8 as well, as the legacy paths refuse it too.
    if (!isValidUtf8(text)) return std::nullopt;
    return (format.byteOrderMark ? std::string("\xEF\xBB\xBF") : std::string()) + std::string(text);
}

std::string formatName(const TextFileFormat& format) {
    switch (format.encoding) {
        case TextFileFormat::Encoding::Windows1251: return "Windows-1251";
        case TextFileFormat::Encoding::Windows1252: return "Windows-1252";
        // No page is named, because one is only picked when the text is written.
        case TextFileFormat::Encoding::WindowsAscii: return "the Windows code page";
        case TextFileFormat::Encoding::Utf8: break;
    }
    return "UTF-8";
}

std::string nonTextReason(std::string_view bytes) {
    // A position past the end reads as 0x100, which no byte equals, so short inputs simply fail
    // the mark tests.
    const auto at = [&](std::size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0x100u; };
    // The UTF-32 marks come before the UTF-16 test, because the little-endian UTF-32 mark begins
    // with the UTF-16 one.
    if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0 && at(3) == 0) return "it is UTF-32 text";
    if (at(0) == 0 && at(1) == 0 && at(2) == 0xFE && at(3) == 0xFF) return "it is UTF-32 text";
    if ((at(0) == 0xFF && at(1) == 0xFE) || (at(0) == 0xFE && at(1) == 0xFF)) return "it is UTF-16 text";
    // UTF-16 without a byte order mark: every other byte of ASCII text is 0.
    const std::size_t sample = std::min<std::size_t>(bytes.size() & ~std::size_t{1}, 64);
    std::size_t zeroEven = 0, zeroOdd = 0;
    for (std::size_t i = 0; i < sample; ++i) (i % 2 == 0 ? zeroEven : zeroOdd) += bytes[i] == '\0';
    // All the zeros must fall on one side and make up exactly half of the sample. For example,
    // "A", 0, "B", 0 gives zeroOdd 2 = 4/2 and zeroEven 0. At least 4 bytes are needed.
    if (sample >= 4 && (zeroEven == sample / 2 || zeroOdd == sample / 2) && zeroEven + zeroOdd == sample / 2)
        return "it is UTF-16 text";
    // Bytes from 0x20 up, the upper half included, pass; the first other control byte is reported
    // with its offset.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x20 && !isTextControl(b))
            return "it holds binary data (byte " + hexByte(b) + " at offset " + std::to_string(i) + ")";
    }
    return {};
}

std::string foldCase(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const std::size_t start = i;
        const std::optional<char32_t> c = nextUtf8(utf8, i);
        if (!c) {
            // A malformed byte is copied unchanged, one byte at a time.
            out.push_back(utf8[i++]);
            continue;
        }
        if (*c < 0x80) {
            out.push_back(static_cast<char>(lowerCase(*c)));
            continue;
        }
        const char32_t lower = lowerCase(*c);
        // An unchanged code point is copied from the input bytes, not encoded again.
        if (lower == *c)
            out.append(utf8.substr(start, i - start));
        else
            appendUtf8CodePoint(out, lower);
    }
    return out;
}

// Both strings are folded in full on every call and then compared byte by byte.
bool equalIgnoringCase(std::string_view a, std::string_view b) { return foldCase(a) == foldCase(b); }

}  // namespace zm
