/*
 * Keeps an INI text as a list of classified lines, each with its original text and line end, so
 * serialize reproduces the input unchanged apart from NUL bytes. Section and key names are
 * compared after foldCase. A section runs from its header to the next header, and lookups use the
 * first header with a matching name. setValue either rewrites one key line in place, inserts a key
 * after the section's last key, or appends a new section at the end, using the first line end seen
 * in the text. removeSection clears every section of a name, while removeKey works only in the
 * first.
 */
#include "settings/IniDocument.h"

#include <algorithm>
#include <unordered_set>

#include "common/TextEncoding.h"

namespace zm {
namespace {

std::string_view trimmedView(std::string_view s) {
    // Only spaces and tabs count as blanks.
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

std::string trimmed(std::string_view s) { return std::string(trimmedView(s)); }

bool hasLineBreak(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

bool isStorableSection(const std::string& name) {
    // A "]" is refused because classify ends the name at the first "]".
    return !name.empty() && !hasLineBreak(name) && name.find(']') == std::string::npos;
}

bool isStorableKey(const std::string& name) {
    // A key containing "=" would read back split at that "=".
    if (name.empty() || hasLineBreak(name) || name.find('=') != std::string::npos) return false;
    // Such a line would read back as a comment or a section header.
    return name.front() != ';' && name.front() != '#' && name.front() != '[';
}

// The text is kept verbatim, so lines that are never edited serialize exactly as read. Lines that
// are neither comments, headers nor keys are kind Other.
struct Line {
    enum class Kind { Other, Comment, Section, Key };
    Kind kind = Kind::Other;
    std::string text;    // without its line end
    std::string end;     // "\r\n", "\n", "\r", or "" for a last line without one
    std::string name;    // of a section or key, without blanks around it
    std::string folded;  // the name for comparisons
    std::string value;   // of a key, without blanks around it
};

// Examples: "  [ Main ] x" is section "Main", since anything after "]" is ignored; "a = b = c" is
// key "a" with value "b = c"; "=5" is Other, since it has no name. "[]" is a section with an empty
// name, which header() never matches.
Line classify(std::string text, std::string end) {
    Line line;
    line.text = std::move(text);
    line.end = std::move(end);
    const std::string_view t = trimmedView(line.text);
    if (t.empty() || t.front() == ';' || t.front() == '#') {
        line.kind = Line::Kind::Comment;
    } else if (t.front() == '[') {
        const std::size_t close = t.find(']');
        if (close == std::string_view::npos) return line;  // a header without "]" means nothing
        line.kind = Line::Kind::Section;
        line.name = trimmed(t.substr(1, close - 1));
    } else {
        const std::size_t eq = t.find('=');
        if (eq == std::string_view::npos) return line;
        line.name = trimmed(t.substr(0, eq));
        if (line.name.empty()) return line;
        line.kind = Line::Kind::Key;
        line.value = trimmed(t.substr(eq + 1));
    }
    // Comment and Other lines returned earlier, so their folded name stays empty.
    line.folded = foldCase(line.name);
    return line;
}

}  // namespace

struct IniDocument::Impl {
    std::vector<Line> lines;
    // Stays "\n" until parse sees a line end in the text.
    std::string newline = "\n";

    // The first header of the section; lines.size() when there is none.
    std::size_t header(std::string_view section) const {
        const std::string folded = foldCase(trimmedView(section));
        // An empty or blank section name never matches any header.
        if (folded.empty()) return lines.size();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].kind == Line::Kind::Section && lines[i].folded == folded) return i;
        return lines.size();
    }
    // One past the last line of the section that starts at `header`.
    std::size_t sectionEnd(std::size_t header) const {
        std::size_t i = header + 1;
        while (i < lines.size() && lines[i].kind != Line::Kind::Section) ++i;
        return i;
    }
    // The first line of the key in the section at `header`; lines.size()
    // when there is none.
    std::size_t key(std::size_t header, std::string_view name) const {
        // A missing section, which header() reports as lines.size(), finds no key.
        if (header >= lines.size()) return lines.size();
        const std::string folded = foldCase(trimmedView(name));
        const std::size_t end = sectionEnd(header);
        for (std::size_t i = header + 1; i < end; ++i)
            if (lines[i].kind == Line::Kind::Key && lines[i].folded == folded) return i;
        return lines.size();
    }
    // Inserts a line before `at`, ended like the file's lines; a line before
    // it that had no line end (the last line of the text) gets one.
    void insert(std::size_t at, std::string text) {
        std::string end = newline;
        // Only the last line can lack an end. When inserting at the very end, that line gets one
        // and the new line takes none, so "a=1" becomes "a=1\nb=2" with still no final newline.
        if (at > 0 && lines[at - 1].end.empty()) {
            lines[at - 1].end = newline;
            if (at == lines.size()) end.clear();
        }
        lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), classify(std::move(text), std::move(end)));
    }
};

IniDocument::IniDocument() : impl_(std::make_unique<Impl>()) {}
IniDocument::~IniDocument() = default;
IniDocument::IniDocument(IniDocument&&) noexcept = default;
IniDocument& IniDocument::operator=(IniDocument&&) noexcept = default;

IniDocument IniDocument::parse(std::string_view raw) {
    IniDocument doc;
    // A NUL byte cannot mean anything in the file format: it reads as a blank.
    std::string text(raw);
    std::replace(text.begin(), text.end(), '\0', ' ');
    bool newlineSeen = false;
    std::size_t pos = 0;
    // "\r\n" is one line end, and a lone "\r" or "\n" is also one. "a\r\nb\n" gives lines "a" and
    // "b" and sets the newline to "\r\n"; a final line end adds no empty line after it.
    while (pos < text.size()) {
        std::size_t stop = pos;
        while (stop < text.size() && text[stop] != '\n' && text[stop] != '\r') ++stop;
        std::size_t next = stop;
        if (next < text.size()) next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
        std::string end = text.substr(stop, next - stop);
        if (!newlineSeen && !end.empty()) {
            doc.impl_->newline = end;
            newlineSeen = true;
        }
        doc.impl_->lines.push_back(classify(text.substr(pos, stop - pos), std::move(end)));
        pos = next;
    }
    return doc;
}

std::string IniDocument::serialize() const {
    std::string out;
    // Each line's text is followed by its own stored end, so mixed line endings survive.
    for (const Line& line : impl_->lines) out.append(line.text).append(line.end);
    return out;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
    const std::size_t at = impl_->key(impl_->header(section), key);
    // Returns no value when the section or key is missing; "k=" gives an empty string. Only the
    // first matching key in the first matching section is seen.
    if (at >= impl_->lines.size()) return std::nullopt;
    return impl_->lines[at].value;
}

bool IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value) {
    // Names and value are trimmed the same way classify trims them, so what is stored reads back
    // as it was given.
    const std::string s = trimmed(section), k = trimmed(key), v = trimmed(value);
    // An unstorable name or value changes nothing and returns false.
    if (!isStorableSection(s) || !isStorableKey(k) || hasLineBreak(v)) return false;
    std::vector<Line>& lines = impl_->lines;
    const std::size_t header = impl_->header(s);
    if (header == lines.size()) {
        // A new section goes at the end of the document, with the key directly under it.
        impl_->insert(lines.size(), "[" + s + "]");
        impl_->insert(lines.size(), k + "=" + v);
        return true;
    }
    const std::size_t existing = impl_->key(header, k);
    if (existing < lines.size()) {
        Line& line = lines[existing];
        // The whole line is rebuilt as name=value. Spacing around "=" is lost, and the name keeps
        // the spelling already in the file.
        line.value = v;
        line.text = line.name + "=" + v;
        return true;
    }
    std::size_t after = header;
    // Inserting after the last key leaves trailing comments and blank lines at the end of the
    // section; a section without keys gets the key directly under its header.
    for (std::size_t i = header + 1, end = impl_->sectionEnd(header); i < end; ++i)
        if (lines[i].kind == Line::Kind::Key) after = i;
    impl_->insert(after + 1, k + "=" + v);
    return true;
}

bool IniDocument::removeKey(std::string_view section, std::string_view key) {
    const std::size_t header = impl_->header(section);
    bool removed = false;
    // The header is found once, and erasing lines after it does not move it. Every duplicate of
    // the key is removed, but only in the first section of that name.
    for (std::size_t at; (at = impl_->key(header, key)) < impl_->lines.size(); removed = true)
        impl_->lines.erase(impl_->lines.begin() + static_cast<std::ptrdiff_t>(at));
    return removed;
}

bool IniDocument::removeSection(std::string_view section) {
    bool removed = false;
    // The header is looked up again on each pass, so every section of that name is removed
    // together with its comment and blank lines.
    for (std::size_t at; (at = impl_->header(section)) < impl_->lines.size(); removed = true) {
        const auto first = impl_->lines.begin() + static_cast<std::ptrdiff_t>(at);
        impl_->lines.erase(first, impl_->lines.begin() + static_cast<std::ptrdiff_t>(impl_->sectionEnd(at)));
    }
    return removed;
}

bool IniDocument::hasSection(std::string_view section) const { return impl_->header(section) < impl_->lines.size(); }

std::vector<std::string> IniDocument::sections() const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const Line& line : impl_->lines)
        if (line.kind == Line::Kind::Section && !line.name.empty() && seen.insert(line.folded).second)
            out.push_back(line.name);
    return out;
}

std::vector<std::string> IniDocument::keys(std::string_view section) const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    const std::size_t header = impl_->header(section);
    if (header >= impl_->lines.size()) return out;
    for (std::size_t i = header + 1, end = impl_->sectionEnd(header); i < end; ++i) {
        const Line& line = impl_->lines[i];
        // Duplicate keys in the first section are listed once, in their first spelling.
        if (line.kind == Line::Kind::Key && seen.insert(line.folded).second) out.push_back(line.name);
    }
    return out;
}

std::vector<std::string> IniDocument::lines(std::string_view section) const {
    std::vector<std::string> out;
    const std::size_t header = impl_->header(section);
    if (header >= impl_->lines.size()) return out;
    for (std::size_t i = header + 1, end = impl_->sectionEnd(header); i < end; ++i)
        if (impl_->lines[i].kind == Line::Kind::Key) out.push_back(impl_->lines[i].name + "=" + impl_->lines[i].value);
    return out;
}

// True when there is any section header; otherwise true only if every line is a comment or blank,
// so empty text counts and a lone "a=1" does not.
bool IniDocument::isIniText() const {
    bool meaningful = false;
    for (const Line& line : impl_->lines) {
        if (line.kind == Line::Kind::Section) return true;
        meaningful = meaningful || line.kind != Line::Kind::Comment;
    }
    return !meaningful;
}

}  // namespace zm
