#include "cli/HistoryImport.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "history/CellNumbers.h"

namespace zm::cli {

namespace {

constexpr const char* kAmbientCaption = "Ambient T [°C] = ";
constexpr const char* kResistanceOnly = "----";

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

OptionalNumber numberIn(const std::string& cell) {
    return parseCellNumber(trimmed(cell), NumberFormat::invariant());
}

// Two FNV-1a hashes of the same bytes from different starting points give
// the 128 bits of an id; text, not security, is all they guard.
class ContentHash {
public:
    void add(const std::string& bytes) {
        for (const char c : bytes) {
            for (std::uint64_t& h : state_) {
                h ^= static_cast<unsigned char>(c);
                h *= 0x100000001b3ULL;
            }
        }
    }
    // Shaped as a UUID of the version reserved for ids made by their own
    // rule (8), so it never collides in form with the random ids of runs.
    std::string uuid() const {
        std::uint64_t high = mixed(state_[0]), low = mixed(state_[1]);
        high = (high & ~0xF000ULL) | 0x8000ULL;
        low = (low & 0x3FFFFFFFFFFFFFFFULL) | 0x8000000000000000ULL;
        char text[40];
        std::snprintf(text, sizeof text, "%08" PRIx64 "-%04" PRIx64 "-%04" PRIx64 "-%04" PRIx64 "-%012" PRIx64, high >> 32,
                      (high >> 16) & 0xFFFF, high & 0xFFFF, low >> 48, low & std::uint64_t{0xFFFFFFFFFFFF});
        return text;
    }

private:
    // Spreads every input bit over the whole word, so that ids of blocks
    // that differ in their last bytes only do not look alike.
    static std::uint64_t mixed(std::uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdULL;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ULL;
        h ^= h >> 33;
        return h;
    }

    std::uint64_t state_[2] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL};
};

bool isBlank(const HistoryCells& cells) {
    for (int c = kTitleColumn; c < kHistoryColumns; ++c)
        if (!cells[static_cast<std::size_t>(c)].empty()) return false;
    return true;
}

bool isHeader(const HistoryCells& cells) { return cells[kTitleColumn].find('#') != std::string::npos; }

PolarityFigures polarityFigures(const HistoryCells& cells, int first) {
    return {numberIn(cells[static_cast<std::size_t>(first)]), numberIn(cells[static_cast<std::size_t>(first + 1)]),
            numberIn(cells[static_cast<std::size_t>(first + 2)])};
}

StoredModule moduleOf(const HistoryCells& cells, int channel) {
    StoredModule m;
    m.channel = channel;
    m.resistanceAtReference = numberIn(cells[1]);
    const std::string check = trimmed(cells[11]);
    // A resistance-only row holds "0.00" for the figures it did not measure.
    if (check == kResistanceOnly) return m;
    m.deltaTMax = polarityFigures(cells, 2);
    m.figureOfMerit = polarityFigures(cells, 5);
    m.timeConstant = polarityFigures(cells, 8);
    m.valid = m.deltaTMax.mean && m.figureOfMerit.mean;
    if (check == "OK") m.polarityCorrect = true;
    else if (check == "NOK") m.polarityCorrect = false;
    m.correctionCoefficient = numberIn(cells[12]);
    return m;
}

StoredRun runOf(const HistoryImportSettings& settings) {
    StoredRun run;
    run.startedUtc = run.endedUtc = settings.fileTimeUtc;
    run.programVersion = settings.programVersion;
    run.batch = settings.batch;
    run.imported = true;
    run.endText = "imported from " + settings.fileName;
    return run;
}

}  // namespace

BlockTitleFacts readBlockTitle(const std::string& title) {
    BlockTitleFacts facts;
    std::string text = title.substr(title.find('#') + 1);
    const std::string ambientCaption = std::string("  ") + kAmbientCaption;
    const auto ambient = text.find(ambientCaption);
    if (ambient != std::string::npos) {
        facts.coolerType = text.substr(0, ambient);
        const std::string rest = text.substr(ambient + ambientCaption.size());
        facts.ambientTemperature = numberIn(rest.substr(0, rest.find(' ')));
    } else {
        const auto gap = text.find("  ");
        facts.coolerType = trimmed(text.substr(0, gap));
    }
    // The reference temperature follows the last " = ", past the ambient one.
    const std::size_t pastAmbient = ambient == std::string::npos ? 0 : ambient + ambientCaption.size();
    const auto equals = text.rfind(" = ");
    if (equals != std::string::npos && equals >= pastAmbient)
        facts.referenceTemperature = numberIn(text.substr(equals + 3));
    return facts;
}

std::vector<StoredRun> runsFromHistory(const std::vector<HistoryCells>& rows, const HistoryImportSettings& settings) {
    // The id of each run: the whole content, then the block's place in it.
    ContentHash content;
    for (const HistoryCells& cells : rows) {
        for (int c = kTitleColumn; c < kHistoryColumns; ++c) content.add(cells[static_cast<std::size_t>(c)] + '\t');
        content.add("\n");
    }

    std::vector<StoredRun> runs;
    std::optional<StoredRun> block;
    int blocks = 0;
    auto close = [&] {
        if (block && !block->modules.empty()) runs.push_back(std::move(*block));
        block.reset();
    };
    auto open = [&](const std::string* title) {
        close();
        block = runOf(settings);
        ContentHash id = content;
        id.add("block " + std::to_string(++blocks));
        block->id = id.uuid();
        if (title) {
            const BlockTitleFacts facts = readBlockTitle(*title);
            block->coolerType = facts.coolerType;
            block->ambientTemperature = facts.ambientTemperature;
            block->referenceTemperature = facts.referenceTemperature;
        }
        if (settings.coolerType) block->coolerType = *settings.coolerType;
    };
    for (const HistoryCells& cells : rows) {
        if (isBlank(cells)) continue;
        if (isHeader(cells)) {
            open(&cells[kTitleColumn]);
            continue;
        }
        if (!block) open(nullptr);  // rows above the first title
        block->modules.push_back(moduleOf(cells, static_cast<int>(block->modules.size()) + 1));
    }
    close();
    return runs;
}

}  // namespace zm::cli
