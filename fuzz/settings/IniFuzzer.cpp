// libFuzzer target: the INI reader on arbitrary bytes. An unchanged text is
// written back byte for byte (a NUL reads as a blank), whatever it accepted
// survives a write/read round trip, and a file read in its encoding encodes
// back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "common/TextEncoding.h"
#include "settings/IniDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const zm::IniDocument first = zm::IniDocument::parse(text);
    std::string blanked(text);
    std::replace(blanked.begin(), blanked.end(), '\0', ' ');
    if (first.serialize() != blanked) std::abort();
    const zm::IniDocument second = zm::IniDocument::parse(first.serialize());
    if (second.sections() != first.sections()) std::abort();
    for (const std::string& section : first.sections())
        if (second.lines(section) != first.lines(section)) std::abort();

    const zm::DecodedTextFile decoded = zm::decodeTextFile(text);
    if (zm::encodeTextFile(decoded.text, decoded.format) != std::string(text)) std::abort();
    return 0;
}
