/*
 * Keeps comment templates in three parallel vectors (section name, title, escaped text), and every
 * method that changes them changes all three, so one index names one template. load decodes the
 * file, notes its encoding and first line end, and parses it with SimpleIni. save rereads the file
 * on disk to follow its current encoding and line ends, builds the INI text itself and replaces
 * the file atomically. Texts stay escaped inside the store and are unescaped only by text().
 */
#include "history/CommentStore.h"

#include <algorithm>
#include <list>
#include <stdexcept>
#include <unordered_set>

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include "common/AtomicFile.h"

namespace zm {
namespace {

constexpr const char* kTitleKey = "Title";
constexpr const char* kTextKey = "Text";
// The four characters backslash, r, backslash, n, not a real CR LF.
constexpr std::string_view kEscapedBreak = "\\r\\n";

std::string sectionName(int n) { return kCommentSectionPrefix + std::to_string(n); }

// A title lives on one INI line too; its line breaks become blanks.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

std::string valueOr(const CSimpleIniA& ini, const char* section, const char* key) {
    // With duplicate keys kept, the first one in the file is returned.
    const char* value = ini.GetValue(section, key, nullptr);
    // A template missing a key still gets an entry; it holds this placeholder instead.
    return value ? value : kMissingCommentValue;
}

// The line end of the text's first line; `fallback` for a text of one line.
std::string firstLineEnd(std::string_view text, const std::string& fallback) {
    const std::size_t at = text.find_first_of("\r\n");
    if (at == std::string_view::npos) return fallback;
    // "a\r\nb" gives "\r\n", "a\rb" gives "\r" and "a\nb" gives "\n".
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') return "\r\n";
    return std::string(1, text[at]);
}

}  // namespace

std::string escapeLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // A CR LF pair is consumed as one break, so "a\r\nb\nc" stores two escapes, not three.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out += kEscapedBreak;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string unescapeLineBreaks(const std::string& stored) {
    std::string out;
    out.reserve(stored.size());
    std::size_t start = 0;
    // Every escape comes back as a single "\n" whatever style it was written from, so "a\r\nb"
    // round-trips to "a\nb".
    for (std::size_t at; (at = stored.find(kEscapedBreak, start)) != std::string::npos; start = at + kEscapedBreak.size()) {
        out.append(stored, start, at - start);
        out += '\n';
    }
    out.append(stored, start);
    return out;
}

void CommentStore::checkIndex(int index) const {
    if (index < 0 || index >= count()) throw std::out_of_range(kCommentIndexError);
}

const std::string& CommentStore::title(int index) const {
    checkIndex(index);
    return titles_[index];
}

std::string CommentStore::text(int index) const {
    checkIndex(index);
    return unescapeLineBreaks(texts_[index]);
}

const std::string& CommentStore::section(int index) const {
    checkIndex(index);
    return sections_[index];
}

void CommentStore::remove(int index) {
    checkIndex(index);
    sections_.erase(sections_.begin() + index);
    titles_.erase(titles_.begin() + index);
    texts_.erase(texts_.begin() + index);
}

bool CommentStore::add(const std::string& title, const std::string& text) {
    // Section names match without regard to case in the file.
    std::unordered_set<std::string> taken;
    for (const std::string& section : sections_) taken.insert(foldCase(section));
    // The search starts at 0 on every call, so a removed number is reused: with Comment0 and
    // Comment2 present, add takes Comment1.
    for (int n = 0; n < kMaxCommentTemplates; ++n) {
        std::string name = sectionName(n);
        if (taken.count(foldCase(name)) > 0) continue;
        sections_.push_back(std::move(name));
        titles_.push_back(oneLine(title));
        texts_.push_back(escapeLineBreaks(text));
        return true;
    }
    return false;
}

void CommentStore::clear() {
    sections_.clear();
    titles_.clear();
    texts_.clear();
}

bool CommentStore::load(const std::string& fileName) {
    // Clearing first means every early return leaves an empty store.
    clear();
    const FileText file = readWholeFile(fileName);
    if (file.status == FileText::Status::Missing) return true;
    if (file.status == FileText::Status::Failed || !nonTextReason(file.text).empty()) return false;
    const DecodedTextFile decoded = decodeTextFile(file.text);
    format_ = decoded.format;
    // A one-line file keeps the previous line end, "\n" at first.
    lineEnd_ = firstLineEnd(decoded.text, lineEnd_);
    const std::string& text = decoded.text;
    CSimpleIniA ini(true, true);  // UTF-8, duplicate keys kept
    // Data SimpleIni cannot parse still gives true, with the store left empty.
    if (ini.LoadData(text.data(), text.size()) < 0) return true;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    // GetAllSections does not return sections in file order; sorting by load order restores it.
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& entry : sections) {
        sections_.emplace_back(entry.pItem);
        titles_.push_back(valueOr(ini, entry.pItem, kTitleKey));
        texts_.push_back(valueOr(ini, entry.pItem, kTextKey));
    }
    return true;
}

bool CommentStore::save(const std::string& fileName) const {
    TextFileFormat format = format_;
    std::string lineEnd = lineEnd_;
    // The file is read again so that format and line end follow the file as it is now; for a
    // missing file the values from the last load stand.
    const FileText existing = readWholeFile(fileName);
    if (existing.status == FileText::Status::Failed) return false;
    if (existing.status == FileText::Status::Ok) {
        if (!nonTextReason(existing.text).empty()) return false;
        const DecodedTextFile decoded = decodeTextFile(existing.text);
        format = decoded.format;
        lineEnd = firstLineEnd(decoded.text, lineEnd);
    }
    std::string text;
    for (int i = 0; i < count(); ++i) {
        text += "[" + sections_[i] + "]" + lineEnd;
        text += std::string(kTitleKey) + "=" + titles_[i] + lineEnd;
        text += std::string(kTextKey) + "=" + texts_[i] + lineEnd;
    }
    // Nothing is written when the text cannot be encoded in the file's format.
    const std::optional<std::string> bytes = encodeTextFile(text, format);
    return bytes && writeFileAtomically(fileName, *bytes).ok();
}

}  // namespace zm
