#pragma once
// Random texts for the long randomised reader tests: mostly the characters
// that carry structure in INI files and records, some arbitrary bytes.
#include <random>
#include <string>

namespace zm::test {

inline std::string randomText(std::mt19937& rng, std::size_t maxLength) {
    static const std::string structural = "[]=;#\n\r\t *.,-+eE0123456789 SsKkAbcNONE";
    std::uniform_int_distribution<std::size_t> length(0, maxLength);
    std::uniform_int_distribution<int> pick(0, 9), byte(0, 255);
    std::uniform_int_distribution<std::size_t> index(0, structural.size() - 1);
    std::string text(length(rng), ' ');
    for (char& c : text) c = pick(rng) == 0 ? static_cast<char>(byte(rng)) : structural[index(rng)];
    return text;
}

}  // namespace zm::test
