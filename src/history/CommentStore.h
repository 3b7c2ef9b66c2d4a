#pragma once
// Comment templates for the printed history, kept in "comments.ini" in the
// user folder: one section "Comment<n>" per template with the keys "Title"
// and "Text". Texts are stored on one line, every line break written as the
// four characters "\r\n".
#include <string>
#include <vector>

#include "common/TextEncoding.h"

namespace zm {

inline constexpr const char* kCommentsFileName = "comments.ini";
inline constexpr const char* kCommentSectionPrefix = "Comment";
inline constexpr int kMaxCommentTemplates = 999;  // Comment0 .. Comment998
inline constexpr const char* kMissingCommentValue = "None";
inline constexpr const char* kCommentIndexError = "Index out of the range";

class CommentStore {
public:
    int count() const { return static_cast<int>(sections_.size()); }

    // These throw std::out_of_range(kCommentIndexError) for an index
    // outside 0 .. Count() - 1.
    const std::string& title(int index) const;
    // The text with its line breaks back ("\n").
    std::string text(int index) const;
    void remove(int index);

    // Appends a template under the first free section name. Line breaks of
    // any style (CR LF, LF, CR) are stored escaped. False when all 999
    // names are taken (nothing is added).
    bool add(const std::string& title, const std::string& text);

    void clear();

    // Replaces the store by the file's templates in file order. A missing
    // file gives an empty store; so does one that cannot be read as text,
    // and the result is false. Files written by the Windows program in its
    // 8-bit code page are read too. Of two keys of one name in a template
    // the first counts, as Windows reads them.
    bool load(const std::string& fileName);

    // Writes the whole store in place of the file, in the file's encoding
    // and line ends (those of the file last loaded when there is none yet),
    // so that the Windows program still reads it. False when it could not
    // be written, which leaves the old file as it was: a file that cannot be
    // read, or a text that its code page has no byte for.
    bool save(const std::string& fileName) const;

    const std::string& section(int index) const;

private:
    void checkIndex(int index) const;

    std::vector<std::string> sections_;
    std::vector<std::string> titles_;
    std::vector<std::string> texts_;  // stored form
    // How the file last loaded was written.
    TextFileFormat format_;
    std::string lineEnd_ = "\n";
};

// "\r\n" escaping of line breaks, both ways.
std::string escapeLineBreaks(const std::string& text);
std::string unescapeLineBreaks(const std::string& stored);

}  // namespace zm
