// libFuzzer target: arbitrary bytes as an existing history file that a run
// is appended to. Whatever the check accepts must stay a history file of
// the same style with the block appended the file's way, and what it
// refuses must come with a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "history/HistoryFile.h"
#include "history/HistoryFileStyle.h"

namespace {

// A block as the program writes it: a title with the degree sign and a
// Cyrillic letter (which code page 1252 lacks), and a module row.
std::string blockText(char separator) {
    std::string module = "1.613\t67.10\t67.20\t67.15\t\t\t\t0.81\t0.82\t0.82\tOK\t1.04110\t\n";
    for (char& c : module)
        if (c == '.') c = separator;
    return "#T1  Reference T [\xC2\xB0\xD0\xA1]  = 25" + std::string(1, separator) + "0\t\t\t\t\t\t\t\t\t\t\t\t\n" +
           module;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const zm::Result<zm::HistoryFileStyle> check = zm::checkHistoryBytes(bytes);
    if (check.ok() != check.error().empty()) std::abort();
    if (zm::hasUtf16Bom(bytes) && check.ok() && !zm::decodeUtf16(bytes)) std::abort();
    if (!check.ok()) return 0;

    const zm::HistoryFileStyle& style = *check;
    const std::string text = (style.endsMidLine ? "\n" : "") + blockText(style.decimalSeparator);
    const std::string appended = std::string(bytes) + zm::encodeInStyle(text, style);
    const zm::Result<zm::HistoryFileStyle> after = zm::checkHistoryBytes(appended);
    if (!after.ok() || after->encoding != style.encoding || after->endsMidLine) std::abort();
    return 0;
}
