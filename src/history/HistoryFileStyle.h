#pragma once
// How an existing history file is written (its text encoding, decimal
// separator and line ends) and whether it is a history file at all. Rows
// added to a file are written its own way, so a file kept by the Windows
// program (code page 1251 or 1252, decimal comma, CR LF) stays as that
// program reads it.
#include <optional>
#include <string>
#include <string_view>

#include "common/AtomicFile.h"
#include "common/Result.h"

namespace zm {

enum class HistoryEncoding { Utf8, Windows1251, Windows1252, Utf16Le, Utf16Be };

struct HistoryFileStyle {
    HistoryEncoding encoding = HistoryEncoding::Utf8;
    char decimalSeparator = '.';
    bool crlf = false;         // lines end with CR LF
    bool endsMidLine = false;  // the last line has no line end
};

// A file that passed the check: how it is written, and the file as it was
// checked (so an append can tell whether it changed since).
struct CheckedHistoryFile {
    HistoryFileStyle style;
    FileStamp stamp;
};

// The largest magnitude a number cell may hold: far beyond any resistance,
// dTmax, Z, time constant or coefficient, far below what breaks the
// statistics.
inline constexpr double kLargestFigure = 1e15;

// "NAN", "INF" and the like: what older files (and the Windows program)
// hold where a figure could not be formed, which is an empty cell today.
bool isNoFigureText(std::string_view cell);

// A history file is text (UTF-8, Windows-1251 or -1252, or UTF-16 with a
// byte order mark) whose lines are empty, block titles (a "#" in the first
// cell) or rows of TAB-separated cells whose number cells (columns 1 to 10
// and 12) are empty, numbers up to kLargestFigure in magnitude, or the no-
// figure texts. Lines are at most 1 MB long. Cells past column 12 are
// allowed. The file
// is read once, in pieces: memory does not grow with its size (UTF-16 files
// excepted, which are read whole). Fails saying why the file is not a
// history file or could not be read: "line 3 holds binary data" and the like.
Result<CheckedHistoryFile> checkHistoryFile(const std::string& path);

// The same check of bytes in memory (no stamp).
Result<HistoryFileStyle> checkHistoryBytes(std::string_view bytes);

// `text` (UTF-8, lines ended by LF) in the style's line ends and encoding.
// Characters the code page lacks become "?".
std::string encodeInStyle(std::string_view text, const HistoryFileStyle& style);

// Whether the bytes start with a UTF-16 byte order mark.
bool hasUtf16Bom(std::string_view bytes);

// UTF-16 text with a byte order mark as UTF-8 (without the mark); nothing
// when the bytes have no such mark or are not well-formed UTF-16.
std::optional<std::string> decodeUtf16(std::string_view bytes);

}  // namespace zm
