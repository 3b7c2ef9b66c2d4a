/*
 * Writes a text event log one line per call. startInFolder moves any existing log to the backup
 * name before the constructor truncates a fresh file. writeLine and writeEntry both take the mutex
 * and pass the finished line to writeLineLocked, which replaces invalid UTF-8 bytes with "?" and
 * flushes. utf8SequenceLength measures the valid sequence at one position, and replaceInvalidUtf8
 * walks the text with it.
 */
#include "eventlog/Log.h"

#include <filesystem>
#include <system_error>

namespace zm {
namespace {

// Length of the UTF-8 sequence starting at text[i], or 0 when the bytes
// there are not a valid, shortest-form sequence.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    // Bytes are read as unsigned so the comparisons with 0x80 and above hold whether char is
    // signed or not.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Only the leads E0, ED, F0 and F4 narrow this range; the third and fourth bytes of any
    // sequence stay within 80..BF.
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + length > text.size()) return 0;
    if (byte(i + 1) < low || byte(i + 1) > high) return 0;
    for (std::size_t k = 2; k < length; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return length;
}

}  // namespace

std::string_view trimControlAndBlanks(std::string_view text) {
    // Only bytes 0x00..0x20 count, so bytes of multibyte UTF-8 sequences (0x80 and up) are never
    // trimmed.
    const auto isBlankOrControl = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && isBlankOrControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlankOrControl(text.back())) text.remove_suffix(1);
    return text;
}

std::string replaceInvalidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = utf8SequenceLength(text, i);
        // Only one byte is dropped per failure, so a valid sequence right after a bad byte
        // survives: FF C3 A9 gives "?é".
        if (length == 0) {
            out.push_back('?');
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}

Log::Log(std::string path) : fileName_(std::move(path)) {
    // Truncation erases the old content, which is why startInFolder renames an existing log first;
    // binary mode keeps "\n" untranslated.
    stream_.open(fileName_, std::ios::out | std::ios::trunc | std::ios::binary);
}

Log::~Log() {
    if (stream_.is_open()) stream_.flush();
}

std::unique_ptr<Log> Log::startInFolder(const std::string& folder) {
    namespace fs = std::filesystem;
    const fs::path current = fs::path(folder) / kEventLogFileName;
    const fs::path backup = fs::path(folder) / (std::string(kEventLogFileName) + kEventLogBackupSuffix);
    std::error_code ec;
    if (fs::exists(current, ec)) {
        fs::rename(current, backup, ec);  // replaces an older backup
        // Returning before the Log is made means the existing file is never opened for truncation.
        if (ec) return nullptr;           // never truncate a log we could not keep
    }
    auto log = std::make_unique<Log>(current.string());
    // isOpen also requires good(), so a stream that opened but is already in a failed state is
    // refused.
    if (!log->isOpen()) return nullptr;
    return log;
}

void Log::writeLine(std::string_view text) {
    std::lock_guard lock(mutex_);
    writeLineLocked(text);
}

void Log::writeEntry(std::string_view stamp, std::string_view message) {
    std::string line(stamp);
    line += '\t';
    line += trimControlAndBlanks(message);
    // The line is assembled before the lock is taken, so only the write itself is serialised.
    std::lock_guard lock(mutex_);
    writeLineLocked(line);
}

void Log::writeLineLocked(std::string_view text) {
    // Callers must hold mutex_; the text, its line feed and the flush then reach the file as one
    // unit.
    const std::string clean = replaceInvalidUtf8(text);
    stream_.write(clean.data(), static_cast<std::streamsize>(clean.size()));
    stream_.put('\n');
    stream_.flush();
}

}  // namespace zm
