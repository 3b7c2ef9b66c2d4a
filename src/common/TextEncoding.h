#pragma once
// Text files are UTF-8 on this system. Files written by the Windows program
// are in its 8-bit ANSI code page instead: Windows-1251 on the Russian
// machines the instrument ships with, Windows-1252 on Western ones. These
// helpers tell the two apart and turn either into UTF-8.
#include <optional>
#include <string>
#include <string_view>

namespace zm {

enum class LegacyCodePage { Windows1251, Windows1252 };

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

// Appends the UTF-8 bytes of one code point (NUL included).
void appendUtf8CodePoint(std::string& out, char32_t c);

// Byte-by-byte decoding; bytes the code page leaves undefined become U+FFFD.
std::string decodeWindows1251(std::string_view bytes);
std::string decodeWindows1252(std::string_view bytes);
std::string decodeLegacy(std::string_view bytes, LegacyCodePage codePage);

// Which of the two code pages reads the bytes more plausibly. Windows-1251
// unless the text looks like Western words (accented letters inside Latin
// words) or uses a byte that Windows-1251 leaves undefined.
LegacyCodePage guessLegacyCodePage(std::string_view bytes);

// The text of a file as UTF-8: valid UTF-8 as it is (without a byte order
// mark), anything else decoded from the likelier legacy code page.
std::string textFileToUtf8(std::string_view bytes);

// --- Files that are read, edited and written back ---------------------------
//
// A file kept by Windows software has to stay in its encoding and line ends
// when this program edits it, or that software no longer reads what the
// program wrote.

struct TextFileFormat {
    enum class Encoding {
        Utf8,
        Windows1251,
        Windows1252,
        // ASCII only, with CR LF line ends: a file of Windows software that
        // has held no other letters yet. New letters are written in the
        // Windows code page, 1251 or else 1252; in UTF-8 only when neither
        // holds them.
        WindowsAscii,
    };
    Encoding encoding = Encoding::Utf8;
    bool byteOrderMark = false;  // UTF-8 that began with its byte order mark
};

struct DecodedTextFile {
    std::string text;  // UTF-8, without a byte order mark
    TextFileFormat format;
};

// The text as textFileToUtf8 reads it, with the format to write it back in.
// A byte that the chosen code page leaves undefined becomes the C1 control
// character of the same number (as Windows converts it), so that the text
// encodes back to the very same bytes.
DecodedTextFile decodeTextFile(std::string_view bytes);

// `text` (UTF-8) in the format. Nothing when the text holds a character the
// file's code page has no byte for, or is not well-formed UTF-8.
std::optional<std::string> encodeTextFile(std::string_view text, const TextFileFormat& format);

// UTF-8 text in a code page; nothing for a character it has no byte for.
std::optional<std::string> encodeToLegacy(std::string_view utf8, LegacyCodePage codePage);
// The same with `replacement` for each character the code page has no byte
// for (and each byte that is no UTF-8).
std::string encodeToLegacyReplacing(std::string_view utf8, LegacyCodePage codePage, char replacement);

// "UTF-8", "Windows-1251" and so on, for messages.
std::string formatName(const TextFileFormat& format);

// Why the bytes cannot be a text file in UTF-8 or an 8-bit code page, for
// the operator ("it is UTF-16 text", "it holds binary data ..."); empty for
// text. Tabs, line ends, form feeds and the DOS end-of-file mark are text.
std::string nonTextReason(std::string_view bytes);

// Names compared without regard to case, as Windows compares the names in
// INI files and file names: the letters of ASCII, Latin-1, Latin Extended-A
// and Cyrillic fold to lower case; anything else (malformed UTF-8 too) is
// kept as it is.
std::string foldCase(std::string_view utf8);
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace zm
