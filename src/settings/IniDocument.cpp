#include "settings/IniDocument.h"

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <algorithm>

namespace zm {
namespace {

std::string trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool isStorableSection(const std::string& name) {
    return !name.empty() && !hasLineBreak(name) && name.find(']') == std::string::npos;
}

bool isStorableKey(const std::string& name) {
    if (name.empty() || hasLineBreak(name) || name.find('=') != std::string::npos) return false;
    // Such a line would read back as a comment or a section header.
    return name.front() != ';' && name.front() != '#' && name.front() != '[';
}

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }

// The INI reader would glue a "[name" line without its closing bracket to
// the lines after it, and stops at a NUL byte. Neither line can mean
// anything in the file format: drop the first, turn NUL into a blank.
std::string withoutBrokenLines(std::string_view raw) {
    std::string noNul(raw);
    std::replace(noNul.begin(), noNul.end(), '\0', ' ');
    const std::string_view text = noNul;
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && !isLineEnd(text[end])) ++end;
        std::string_view line = text.substr(pos, end - pos);
        const std::size_t first = line.find_first_not_of(" \t");
        const bool brokenHeader = first != std::string_view::npos && line[first] == '[' &&
                                  line.find(']', first) == std::string_view::npos;
        if (!brokenHeader)
            out.append(line);
        if (end < text.size()) out.push_back(text[end]);
        pos = end + 1;
    }
    return out;
}

template <class Names>
std::vector<std::string> inLoadOrder(Names names) {
    names.sort(CSimpleIniA::Entry::LoadOrder());
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const auto& entry : names) out.emplace_back(entry.pItem);
    return out;
}

}  // namespace

struct IniDocument::Impl {
    // Names case-insensitive, no multi-keys, no multi-line values.
    CSimpleIniA ini{false, false, false};
    Impl() { ini.SetSpaces(false); }
};

IniDocument::IniDocument() : impl_(std::make_unique<Impl>()) {}
IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

IniDocument IniDocument::parse(std::string_view text) {
    IniDocument doc;
    const std::string clean = withoutBrokenLines(text);
    if (!clean.empty()) doc.impl_->ini.LoadData(clean.data(), clean.size());
    return doc;
}

std::string IniDocument::serialize() const {
    std::string out;
    impl_->ini.Save(out, false);
    return out;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
    const std::string s = trimmed(section), k = trimmed(key);
    const char* v = impl_->ini.GetValue(s.c_str(), k.c_str(), nullptr);
    if (!v) return std::nullopt;
    return std::string(v);
}

bool IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    const std::string s = trimmed(section), k = trimmed(key), v = trimmed(value);
    if (!isStorableSection(s) || !isStorableKey(k) || hasLineBreak(v)) return false;
    return impl_->ini.SetValue(s.c_str(), k.c_str(), v.c_str()) >= 0;
}

bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    const std::string s = trimmed(section), k = trimmed(key);
    return impl_->ini.Delete(s.c_str(), k.c_str());
}

bool IniDocument::removeSection(std::string_view section) {
    const std::string s = trimmed(section);
    return impl_->ini.Delete(s.c_str(), nullptr);
}

bool IniDocument::hasSection(std::string_view section) const {
    const std::string s = trimmed(section);
    return impl_->ini.GetSection(s.c_str()) != nullptr;
}

std::vector<std::string> IniDocument::sections() const {
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllSections(names);
    std::vector<std::string> out = inLoadOrder(std::move(names));
    // Lines above the first header belong to no section.
    std::erase(out, std::string());
    return out;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const {
    const std::string s = trimmed(section);
    CSimpleIniA::TNamesDepend names;
    impl_->ini.GetAllKeys(s.c_str(), names);
    return inLoadOrder(std::move(names));
}

std::vector<std::string> IniDocument::lines(std::string_view section) const {
    std::vector<std::string> out;
    for (const std::string& key : keys(section)) out.push_back(key + "=" + value(section, key).value_or(""));
    return out;
}

}  // namespace zm
