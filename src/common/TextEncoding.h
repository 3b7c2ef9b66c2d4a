#pragma once
// Text files are UTF-8 on this system. Files written by the Windows program
// are in its 8-bit ANSI code page instead: Windows-1251 on the Russian
// machines the instrument ships with, Windows-1252 on Western ones. These
// helpers tell the two apart and turn either into UTF-8.
#include <string>
#include <string_view>

namespace zm {

enum class LegacyCodePage { Windows1251, Windows1252 };

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidUtf8(std::string_view bytes);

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

}  // namespace zm
