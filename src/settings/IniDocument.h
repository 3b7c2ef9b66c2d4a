#pragma once
// One INI text held in memory, with the rules of Windows private-profile
// files: section and key names compared without regard to case, blanks
// around names and values ignored, unknown sections and keys kept, and the
// file order of sections and keys kept when the text is written back.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zm {

class IniDocument {
public:
    IniDocument();
    ~IniDocument();
    IniDocument(IniDocument&&) noexcept;
    IniDocument& operator=(IniDocument&&) noexcept;

    // Lines that are neither a section header nor "key=value" are dropped.
    static IniDocument parse(std::string_view text);
    std::string serialize() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // False (and nothing changed) for a name or value the file format cannot
    // hold: an empty name, a line break, "=" or "]" in a name, or a key that
    // would read back as a comment or a section header.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    bool removeKey(std::string_view section, std::string_view key);
    bool removeSection(std::string_view section);

    bool hasSection(std::string_view section) const;
    std::vector<std::string> sections() const;                     // file order
    std::vector<std::string> keys(std::string_view section) const;   // file order
    // "key=value" for every key of the section, in file order.
    std::vector<std::string> lines(std::string_view section) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zm
