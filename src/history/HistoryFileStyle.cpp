/*
 * Decides whether a set of bytes is a history file and how that file is written. LineChecker takes
 * one line at a time: checkBytes rejects control bytes and gathers the bytes above 0x7F for
 * telling UTF-8 from a code page, and checkShape requires TAB-separated cells with numbers where
 * numbers belong. finish then turns the counts into a HistoryFileStyle. feedLines cuts pieces of
 * any size into lines and keeps an unfinished tail in a carry string. That is what lets
 * checkHistoryFile read a file in 1 MiB pieces while checkHistoryBytes feeds memory, with UTF-16
 * decoded whole beforehand. encodeInStyle goes the other way, writing new text in a file's style.
 */
#include "history/HistoryFileStyle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cerrno>
#include <cstring>
#include <vector>

#include "common/NumberFormat.h"
#include "common/TextEncoding.h"
#include "history/HistoryTable.h"

namespace zm {
namespace {

// Each read asks for 1 MiB; the buffer is allocated once per check.
constexpr std::size_t kReadChunk = 1 << 20;
// No history row comes near this; a longer line is no history row.
constexpr std::size_t kLongestLine = 1 << 20;
// Lines with upper-half bytes kept for guessing the code page.
constexpr std::size_t kCodePageSample = 1 << 20;
constexpr char32_t kReplacement = 0xFFFD;
// The UTF-8 form of U+FFFD, compared with what decodeLegacy yields for a single byte to find bytes
// the chosen code page cannot decode.
constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr int kCheckColumn = 11;  // free text; the other cells of a data row are numbers

// Only the space counts as blank here, so a cell of TABs is never trimmed.
bool isBlank(char c) { return c == ' '; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Only `a` is lowered; `b` must already be lowercase, as the literals isNoFigureText passes are.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        if (x != b[i]) return false;
    }
    return true;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// "-12.34" or "12,34": the shape nearly every cell has, told quickly.
bool isPlainNumber(std::string_view cell) {
    // Accepts one leading minus, digits at both ends and at most one '.' or ','. "-12.34" and
    // "12,34" pass; "1.", ".5", "+1" and "1e5" fail here and go on to the slower checks.
    if (!cell.empty() && cell.front() == '-') cell.remove_prefix(1);
    if (cell.empty() || !isDigit(cell.front()) || !isDigit(cell.back())) return false;
    bool separator = false;
    for (const char c : cell) {
        if (isDigit(c)) continue;
        if ((c != '.' && c != ',') || separator) return false;
        separator = true;
    }
    return true;
}

bool isNumberCell(std::string_view cell) {
    // The cheap tests come first; an empty or all-space cell counts as a number cell.
    return cell.empty() || isPlainNumber(cell) || trimmed(cell).empty() || parseDoubleAnySeparator(cell).has_value() ||
           isNoFigureText(cell);
}

// A number beyond any figure the instrument yields (1e308 and the like,
// whose squares the statistics could not even hold). A plain number of at
// most this many characters is below the bound: the quick shape needs no
// conversion.
constexpr std::size_t kShortPlainNumber = 15;

bool isBeyondAnyFigure(std::string_view cell) {
    // Fifteen characters of plain number hold at most 15 digits, at most 999999999999999, which is
    // below kLargestFigure (1e15), so no conversion is needed.
    if (cell.size() <= kShortPlainNumber && isPlainNumber(cell)) return false;
    if (trimmed(cell).empty() || isNoFigureText(cell)) return false;
    // A number cell that does not convert has too many digits for a double.
    const std::optional<double> value = parseDoubleAnySeparator(cell);
    // Written as !(x <= limit) so that a NaN from the conversion also counts as beyond any figure.
    return !value || !(std::fabs(*value) <= kLargestFigure);
}

// ---- Unicode ---------------------------------------------------------------------------

// The code point at `i` (moved past it); a byte that starts no well-formed
// sequence is U+FFFD.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
    const auto b = static_cast<unsigned char>(s[i]);
    int length = 1;
    // The lead byte gives the expected length: 0xF0 and above 4, 0xE0 and above 3, 0xC0 and above
    // 2.
    if (b >= 0xF0) length = 4;
    else if (b >= 0xE0) length = 3;
    else if (b >= 0xC0) length = 2;
    if (length > 1 && i + length <= s.size() && isValidUtf8(s.substr(i, length))) {
        // 0x7F >> length keeps the lead byte's payload bits: for C3 A9, 0xC3 & 0x1F = 3, then (3
        // << 6) | 0x29 = 0xE9.
        char32_t c = b & (0x7F >> length);
        for (int k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += length;
        return c;
    }
    ++i;
    // Only one byte is consumed on failure, so a stray continuation byte becomes a single U+FFFD
    // and decoding goes on at the next byte.
    return b < 0x80 ? b : kReplacement;
}

void appendUnit(std::string& out, char16_t unit, bool littleEndian) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    out.push_back(littleEndian ? low : high);
    out.push_back(littleEndian ? high : low);
}

std::string encodeUtf16(std::string_view utf8, bool littleEndian) {
    std::string out;
    out.reserve(utf8.size() * 2);
    for (std::size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, i);
        if (c < 0x10000) {
            appendUnit(out, static_cast<char16_t>(c), littleEndian);
        } else {
            // A code point above the first plane becomes a surrogate pair: U+1F600 gives v =
            // 0xF600, then the units 0xD83D and 0xDE00.
            const char32_t v = c - 0x10000;
            appendUnit(out, static_cast<char16_t>(0xD800 | (v >> 10)), littleEndian);
            appendUnit(out, static_cast<char16_t>(0xDC00 | (v & 0x3FF)), littleEndian);
        }
    }
    return out;
}

// ---- the check ---------------------------------------------------------------------------

// Takes the file line by line and keeps what the style and the verdict need.
class LineChecker {
public:
    // One line without its LF; `ended` tells whether a LF followed it.
    bool line(std::string_view text, bool ended) {
        ++lineNumber_;
        // The length test comes before anything else, so an overlong line is reported as such and
        // never scanned.
        if (text.size() > kLongestLine) return fail(where() + " is longer than any history row");
        sawText_ = true;
        endedLast_ = ended;
        // A CR counts as a line end only directly before the LF. A CR at the end of a last line
        // without a LF stays in the text and fails checkBytes.
        if (ended && !text.empty() && text.back() == '\r') {
            ++crlfEnds_;
            text.remove_suffix(1);
        } else if (ended) {
            ++lfEnds_;
        }
        return checkBytes(text) && checkShape(text);
    }

    // Lines whose text is known to be UTF-8 (decoded from UTF-16).
    void decodedText() { decoded_ = true; }

    bool fail(const std::string& problem) {
        problem_ = problem;
        return false;
    }

    Result<HistoryFileStyle> finish(std::optional<HistoryEncoding> encoding) {
        if (!problem_.empty()) return Result<HistoryFileStyle>::failure(problem_);
        HistoryFileStyle style;
        // An encoding given by the caller (UTF-16) wins. Otherwise the file is UTF-8 unless some
        // line failed UTF-8, and only then is a code page guessed.
        if (encoding) {
            style.encoding = *encoding;
        } else if (!allUtf8_) {
            if (!pickCodePage(style.encoding))
                return Result<HistoryFileStyle>::failure(
                    "its text is neither UTF-8 nor in Windows code page 1251 or 1252");
        }
        // A tie goes to '.': 3 commas and 3 points give '.'.
        style.decimalSeparator = commas_ > points_ ? ',' : '.';
        // The majority of line ends decides, with a tie going to LF. With no line end at all, a
        // code page or UTF-16 file gets CR LF and a UTF-8 file gets LF.
        if (crlfEnds_ + lfEnds_ > 0)
            style.crlf = crlfEnds_ > lfEnds_;
        else
            style.crlf = style.encoding != HistoryEncoding::Utf8;  // the Windows program's own files
        // This stays false for empty input, since sawText_ is set only by a line.
        style.endsMidLine = sawText_ && !endedLast_;
        return style;
    }

private:
    std::string where() const { return "line " + std::to_string(lineNumber_); }

    // A cell as a message shows it: its first characters, every byte
    // outside printable ASCII as \xNN, so that the bytes of a file that is
    // no history never reach a terminal as they are.
    static std::string shown(std::string_view cell) {
        constexpr std::size_t kShownBytes = 24;
        static constexpr char kHex[] = "0123456789ABCDEF";
        std::string out;
        for (const char ch : cell.substr(0, kShownBytes)) {
            const auto b = static_cast<unsigned char>(ch);
            if (b >= 0x20 && b < 0x7F) {
                out += ch;
            } else {
                out += "\\x";
                out += kHex[b >> 4];
                out += kHex[b & 0xF];
            }
        }
        // A longer cell is cut at 24 bytes and marked with "...".
        if (cell.size() > kShownBytes) out += "...";
        return out;
    }

    bool checkBytes(std::string_view text) {
        bool upperHalf = false;
        for (const char ch : text) {
            const auto b = static_cast<unsigned char>(ch);
            // The line's own trailing CR was already removed, so any CR left here stands inside
            // the line, as in "a\r\r\n".
            if (b == '\r') return fail(where() + " holds a CR that ends no line");
            // The TAB is the only control byte allowed; DEL is refused as well.
            if ((b < 0x20 && b != '\t') || b == 0x7F) return fail(where() + " holds binary data");
            if (b >= 0x80) {
                upperHalf = true;
                // Bytes 0x80 to 0x9F are noted one by one so that pickCodePage can later test each
                // against the chosen code page.
                if (b < 0xA0) seenC1_[b - 0x80] = true;
            }
        }
        if (upperHalf && !decoded_) {
            if (allUtf8_ && !isValidUtf8(text)) allUtf8_ = false;
            // The size is tested before appending, so the sample may pass the limit by one line.
            if (sample_.size() < kCodePageSample) {
                sample_ += text;
                sample_ += '\n';
            }
        }
        return true;
    }

    bool checkShape(std::string_view text) {
        if (text.empty()) return true;
        // A line with no TAB at all fails, even one holding a single number.
        if (text.find('\t') == std::string_view::npos) return fail(where() + " is not a row of TAB-separated cells");
        int column = kTitleColumn;
        std::size_t start = 0;
        for (;;) {
            const std::size_t tab = text.find('\t', start);
            const std::string_view cell = text.substr(start, tab == std::string_view::npos ? tab : tab - start);
            // A '#' anywhere in the first cell marks a block title, and the rest of that line is
            // not checked.
            if (column == kTitleColumn && cell.find('#') != std::string_view::npos) return true;  // block title
            // Cells past the last column are accepted unchecked, and the free-text check column is
            // skipped.
            if (column < kHistoryColumns && column != kCheckColumn) {
                if (!isNumberCell(cell))
                    return fail(where() + ", column " + std::to_string(column) + " holds \"" + shown(cell) +
                                "\" where a number belongs");
                if (isBeyondAnyFigure(cell))
                    return fail(where() + ", column " + std::to_string(column) + " holds \"" + std::string(cell) +
                                "\", beyond any figure of a module");
                // Only number cells are counted, so the punctuation of a check note does not sway
                // the decimal separator.
                countSeparators(cell);
            }
            if (tab == std::string_view::npos) return true;
            start = tab + 1;
            ++column;
        }
    }

    void countSeparators(std::string_view cell) {
        for (const char c : cell) {
            if (c == '.') ++points_;
            if (c == ',') ++commas_;
        }
    }

    // The code page the Windows program wrote the file in; false when some
    // byte means nothing in it.
    bool pickCodePage(HistoryEncoding& encoding) const {
        // Each C1 byte that was met is added as its own line, so the guess also sees those that
        // turned up after the sample was full.
        std::string sample = sample_;
        for (int b = 0x80; b < 0xA0; ++b) {
            if (!seenC1_[b - 0x80]) continue;
            sample += static_cast<char>(b);
            sample += '\n';
        }
        const LegacyCodePage codePage = guessLegacyCodePage(sample);
        for (int b = 0x80; b < 0xA0; ++b)
            if (seenC1_[b - 0x80] && decodeLegacy(std::string(1, static_cast<char>(b)), codePage) == kReplacementUtf8)
                return false;
        encoding =
            codePage == LegacyCodePage::Windows1251 ? HistoryEncoding::Windows1251 : HistoryEncoding::Windows1252;
        return true;
    }

    long lineNumber_ = 0;
    long crlfEnds_ = 0, lfEnds_ = 0;
    long points_ = 0, commas_ = 0;
    // endedLast_ starts true so that input without any line never counts as ending mid-line.
    bool sawText_ = false, endedLast_ = true;
    bool decoded_ = false;
    // Cleared by the first line that is not valid UTF-8, and never set again.
    bool allUtf8_ = true;
    std::array<bool, 0x20> seenC1_{};  // bytes 0x80..0x9F met
    std::string sample_;
    std::string problem_;
};

// Feeds the complete lines of `text` and keeps the unfinished rest in `carry`.
bool feedLines(LineChecker& checker, std::string& carry, std::string_view text) {
    for (;;) {
        // A line may start in an earlier piece; its start waits in carry and is joined to the text
        // up to this piece's first LF.
        const std::size_t lf = text.find('\n');
        if (lf == std::string_view::npos) break;
        bool ok = true;
        if (carry.empty()) {
            ok = checker.line(text.substr(0, lf), true);
        } else {
            carry.append(text.substr(0, lf));
            ok = checker.line(carry, true);
            carry.clear();
        }
        if (!ok) return false;
        text.remove_prefix(lf + 1);
    }
    carry.append(text);
    // A tail without a LF that grows past the limit is handed to line() at once, which fails on
    // its length. Carry therefore never grows beyond one long line plus one piece.
    if (carry.size() > kLongestLine) return checker.line(carry, false);  // told as too long
    return true;
}

Result<HistoryFileStyle> checkUtf16(std::string_view bytes) {
    LineChecker checker;
    const std::optional<std::string> text = decodeUtf16(bytes);
    if (!text) {
        checker.fail("its UTF-16 text is damaged");
        // The problem is set and then passed through finish, which returns it as the failure.
        return checker.finish(std::nullopt);
    }
    checker.decodedText();
    std::string carry;
    // What is left after the last LF is a last line without a line end; it is fed only if no
    // earlier line failed.
    if (feedLines(checker, carry, *text) && !carry.empty()) checker.line(carry, false);
    // decodeUtf16 has already required a byte order mark, so bytes[0] exists and tells the byte
    // order.
    return checker.finish(bytes[0] == '\xFF' ? HistoryEncoding::Utf16Le : HistoryEncoding::Utf16Be);
}

}  // namespace

bool isNoFigureText(std::string_view cell) {
    cell = trimmed(cell);
    // One sign is allowed, so " -NaN " and "+Infinity" both count, in any case.
    if (!cell.empty() && (cell.front() == '-' || cell.front() == '+')) cell.remove_prefix(1);
    return equalsIgnoringCase(cell, "nan") || equalsIgnoringCase(cell, "inf") || equalsIgnoringCase(cell, "infinity");
}

bool hasUtf16Bom(std::string_view bytes) {
    return bytes.size() >= 2 &&
           ((bytes[0] == '\xFF' && bytes[1] == '\xFE') || (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

std::optional<std::string> decodeUtf16(std::string_view bytes) {
    // An odd byte count cannot be UTF-16; the byte order mark itself is skipped by starting at
    // index 2.
    if (!hasUtf16Bom(bytes) || bytes.size() % 2 != 0) return std::nullopt;
    const bool littleEndian = bytes[0] == '\xFF';
    const auto unitAt = [&](std::size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return static_cast<char32_t>(littleEndian ? a | (b << 8) : (a << 8) | b);
    };
    std::string out;
    out.reserve(bytes.size() / 2);
    for (std::size_t i = 2; i < bytes.size(); i += 2) {
        char32_t c = unitAt(i);
        // A low surrogate must follow a high one; alone it makes the text damaged.
        if (c >= 0xDC00 && c <= 0xDFFF) return std::nullopt;
        if (c >= 0xD800 && c <= 0xDBFF) {
            // No room for a following unit means the text ends inside a pair.
            if (i + 2 >= bytes.size()) return std::nullopt;
            const char32_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
            i += 2;
        }
        appendUtf8CodePoint(out, c);
    }
    return out;
}

Result<HistoryFileStyle> checkHistoryBytes(std::string_view bytes) {
    if (hasUtf16Bom(bytes)) return checkUtf16(bytes);
    // The UTF-8 byte order mark is dropped so that its bytes are not checked as part of the first
    // line.
    if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
    LineChecker checker;
    std::string carry;
    if (feedLines(checker, carry, bytes) && !carry.empty()) checker.line(carry, false);
    return checker.finish(std::nullopt);
}

Result<CheckedHistoryFile> checkHistoryFile(const std::string& path) {
    using Checked = Result<CheckedHistoryFile>;
    FileStamp stamp;
    // Not blocking: a named pipe must not hang the check.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Checked::failure(std::string("it cannot be read: ") + std::strerror(errno));
    // The descriptor is closed on every return that follows.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    // The stamp is taken from the open descriptor, so it describes the very file the check reads.
    if (::fstat(fd, &st) != 0 || !stampOfOpenFile(fd, stamp))
        return Checked::failure(std::string("it cannot be read: ") + std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return Checked::failure("it is a folder");
    if (!S_ISREG(st.st_mode)) return Checked::failure("it is not a regular file");

    std::vector<char> buffer(kReadChunk);
    std::string whole;  // UTF-16 is read whole
    LineChecker checker;
    std::string carry;
    bool first = true, utf16 = false, going = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // A read interrupted by a signal is simply retried.
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            return Checked::failure(std::string("it cannot be read: ") + std::strerror(errno));
        if (n == 0) break;
        std::string_view piece(buffer.data(), static_cast<std::size_t>(n));
        // Only the first piece is looked at for a byte order mark.
        if (first) {
            first = false;
            utf16 = hasUtf16Bom(piece);
            if (piece.starts_with(kUtf8Bom)) piece.remove_prefix(kUtf8Bom.size());
        }
        if (utf16) {
            // UTF-16 pieces are only gathered here; they are checked after the end of the file.
            whole.append(piece);
        } else if (going) {
            going = feedLines(checker, carry, piece);
            // Reading stops at the first failing line; the problem stays in the checker and comes
            // back from finish.
            if (!going) break;
        }
    }
    // The last line without a LF is checked only when every earlier line passed.
    if (!utf16 && going && !carry.empty()) checker.line(carry, false);
    const Result<HistoryFileStyle> style = utf16 ? checkUtf16(whole) : checker.finish(std::nullopt);
    if (!style) return Checked::failure(style.error());
    return CheckedHistoryFile{*style, stamp};
}

std::string encodeInStyle(std::string_view text, const HistoryFileStyle& style) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        // A CR goes before each LF only for CR LF files; the text is then encoded, and code pages
        // put "?" for characters they lack.
        if (c == '\n' && style.crlf) lines += '\r';
        lines += c;
    }
    switch (style.encoding) {
        case HistoryEncoding::Utf8:
            return lines;
        case HistoryEncoding::Windows1251:
            return encodeToLegacyReplacing(lines, LegacyCodePage::Windows1251, '?');
        case HistoryEncoding::Windows1252:
            return encodeToLegacyReplacing(lines, LegacyCodePage::Windows1252, '?');
        case HistoryEncoding::Utf16Le:
            return encodeUtf16(lines, true);
        case HistoryEncoding::Utf16Be:
            return encodeUtf16(lines, false);
    }
    // Reached only for a value outside the listed encodings; the text is then returned as UTF-8.
    return lines;
}

}  // namespace zm
