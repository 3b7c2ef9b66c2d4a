/*
 * TCommnets holds comment templates in three parallel vectors of section names, titles and stored
 * (escaped) texts, and each method that changes them changes all three. Load reads the whole file,
 * converts it with textFileToUtf8 and parses it with SimpleIni. Save writes the vectors back as
 * INI text with "\n" line ends through writeFileAtomically. Section names in Add are matched
 * exactly, case included.
 */
#include "history/Comments.h"

#include <algorithm>
#include <list>
#include <stdexcept>

#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include "common/AtomicFile.h"
#include "common/TextEncoding.h"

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
    const char* value = ini.GetValue(section, key, nullptr);
    // A missing Title or Text key yields the placeholder, so the template still takes an index.
    return value ? value : kMissingCommentValue;
}

}  // namespace

std::string escapeLineBreaks(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // A CR LF pair counts as one break: "a\r\nb\nc" stores two escapes.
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
    // Each escape turns back into a single "\n", so "a\r\nb" comes back as "a\nb".
    for (std::size_t at; (at = stored.find(kEscapedBreak, start)) != std::string::npos; start = at + kEscapedBreak.size()) {
        out.append(stored, start, at - start);
        out += '\n';
    }
    out.append(stored, start);
    return out;
}

void TCommnets::checkIndex(int index) const {
    // GetTitle, GetText, section and Delete all run this check before touching the vectors.
    if (index < 0 || index >= Count()) throw std::out_of_range(kCommentIndexError);
}

const std::string& TCommnets::GetTitle(int index) const {
    checkIndex(index);
    return titles_[index];
}

std::string TCommnets::GetText(int index) const {
    checkIndex(index);
    return unescapeLineBreaks(texts_[index]);
}

const std::string& TCommnets::section(int index) const {
    checkIndex(index);
    return sections_[index];
}

void TCommnets::Delete(int index) {
    checkIndex(index);
    sections_.erase(sections_.begin() + index);
    titles_.erase(titles_.begin() + index);
    texts_.erase(texts_.begin() + index);
}

bool TCommnets::Add(const std::string& title, const std::string& text) {
    // The search restarts at 0 every call, so a number freed by Delete is reused: with Comment0
    // and Comment2 present, Add takes Comment1.
    for (int n = 0; n < kMaxCommentTemplates; ++n) {
        std::string name = sectionName(n);
        if (std::find(sections_.begin(), sections_.end(), name) != sections_.end()) continue;
        sections_.push_back(std::move(name));
        titles_.push_back(oneLine(title));
        texts_.push_back(escapeLineBreaks(text));
        return true;
    }
    return false;
}

void TCommnets::Clear() {
    sections_.clear();
    titles_.clear();
    texts_.clear();
}

bool TCommnets::Load(const std::string& fileName) {
    // Cleared first, so every return leaves an empty store when nothing is read.
    Clear();
    const FileText file = readWholeFile(fileName);
    // Any status but Ok, a missing file or a failed read, gives an empty store and true.
    if (file.status != FileText::Status::Ok) return true;
    const std::string text = textFileToUtf8(file.text);
    CSimpleIniA ini(true);
    // Data SimpleIni cannot parse also gives true with an empty store.
    if (ini.LoadData(text.data(), text.size()) < 0) return true;
    CSimpleIniA::TNamesDepend sections;
    ini.GetAllSections(sections);
    // Sorting by load order puts the sections back in their file order, which GetAllSections does
    // not keep.
    sections.sort(CSimpleIniA::Entry::LoadOrder());
    for (const auto& entry : sections) {
        sections_.emplace_back(entry.pItem);
        titles_.push_back(valueOr(ini, entry.pItem, kTitleKey));
        texts_.push_back(valueOr(ini, entry.pItem, kTextKey));
    }
    return true;
}

bool TCommnets::Save(const std::string& fileName) const {
    std::string text;
    for (int i = 0; i < Count(); ++i) {
        // Texts are already escaped, so each template is exactly three lines.
        text += "[" + sections_[i] + "]\n";
        text += std::string(kTitleKey) + "=" + titles_[i] + "\n";
        text += std::string(kTextKey) + "=" + texts_[i] + "\n";
    }
    return writeFileAtomically(fileName, text).ok;
}

}  // namespace zm
