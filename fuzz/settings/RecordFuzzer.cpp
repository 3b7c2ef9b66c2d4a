// libFuzzer target: the TEC base record readers (main window and editor) on
// arbitrary bytes, in both cooler modes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "tecbase/RecordText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const bool twoStage : {false, true}) {
        const zm::RecordParse p = zm::parseRecordText(text, twoStage);
        if (p.status == zm::RecordParse::Status::Invalid && p.error.empty()) std::abort();
        if (p.status == zm::RecordParse::Status::Ok && !std::isfinite(p.record.wireConductivity)) std::abort();
        const zm::Result<zm::EditorFields> load = zm::editorFieldsFromText(text, twoStage);
        if (!load.ok() && load.error().empty()) std::abort();
    }
    return 0;
}
