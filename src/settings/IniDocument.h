#pragma once
// One INI text held in memory, with the rules of Windows private-profile
// files: section and key names compared without regard to case (Cyrillic
// and accented letters too), blanks around names and values ignored, and of
// several sections or keys of one name the first one in the file is the one
// read and written. Every line the program does not change stays as it was
// and where it was: comments, blank and stray lines, unknown sections and
// keys, and each line's own line end.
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

    // Lines end at CR LF, LF or CR. A line is a section header ("[name]"),
    // a key ("name=value"), or anything else: a comment (";" or "#" first),
    // a blank line, a header without its "]", a line without "=", which is
    // kept but means nothing. Keys above the first header belong to no
    // section.
    static IniDocument parse(std::string_view text);
    // The text with every line as read, changed lines in place, and new
    // lines ended like the first line of the text (LF for a text without
    // line ends).
    std::string serialize() const;

    std::optional<std::string> value(std::string_view section, std::string_view key) const;
    // False (and nothing changed) for a name or value the file format cannot
    // hold: an empty name, a line break, "=" or "]" in a name, or a key that
    // would read back as a comment or a section header. A new key goes after
    // the last key of its section, a new section to the end of the text.
    bool setValue(std::string_view section, std::string_view key, std::string_view value);
    // Every line of the key in the section.
    bool removeKey(std::string_view section, std::string_view key);
    // Every section of the name, with all of its lines.
    bool removeSection(std::string_view section);

    bool hasSection(std::string_view section) const;
    std::vector<std::string> sections() const;                     // file order, each name once
    std::vector<std::string> keys(std::string_view section) const;   // file order, each name once
    // "key=value" for every key line of the section, in file order.
    std::vector<std::string> lines(std::string_view section) const;
    // False for a text that has lines other than blank lines and comments
    // but not one section header: whatever it is, it is no INI file.
    bool isIniText() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace zm
