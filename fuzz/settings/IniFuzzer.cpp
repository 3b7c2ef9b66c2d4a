// libFuzzer target: the INI reader on arbitrary bytes, and a write/read
// round trip of whatever it accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "settings/IniDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zm::IniDocument first = zm::IniDocument::parse(text);
    const zm::IniDocument second = zm::IniDocument::parse(first.serialize());
    if (second.sections() != first.sections()) std::abort();
    for (const std::string& section : first.sections())
        if (second.lines(section) != first.lines(section)) std::abort();
    return 0;
}
