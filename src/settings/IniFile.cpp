/*
 * Reads an INI file, refusing anything that is not INI text, and writes edits back in the file's
 * own encoding. readDecoded keeps the raw bytes and the detected format beside the parsed
 * document. read and load pass on only the document, while update uses the bytes and format to
 * encode the edit and to skip a write that changes nothing.
 */
#include "settings/IniFile.h"

#include "common/TextEncoding.h"

namespace zm {
namespace {

struct DecodedIni {
    IniRead read;
    std::string bytes;  // as read, when Ok
    TextFileFormat format;
};

DecodedIni readDecoded(const std::string& path) {
    DecodedIni out;
    FileText file = readWholeFile(path);
    switch (file.status) {
        case FileText::Status::Missing:
            out.read.status = IniRead::Status::Missing;
            return out;
        case FileText::Status::Failed:
            out.read.status = IniRead::Status::Failed;
            out.read.error = file.error.empty() ? "cannot read " + path : file.error;
            return out;
        case FileText::Status::Ok:
            break;
    }
    if (const std::string reason = nonTextReason(file.text); !reason.empty()) {
        out.read.status = IniRead::Status::Failed;
        out.read.error = path + " is not an INI text file: " + reason;
        return out;
    }
    DecodedTextFile decoded = decodeTextFile(file.text);
    out.read.doc = IniDocument::parse(decoded.text);
    if (!out.read.doc.isIniText()) {
        out.read.status = IniRead::Status::Failed;
        out.read.error = path + " is not an INI text file: it has text but no [section] line";
        // The parsed lines are dropped so that a Failed read carries an empty document, as IniRead
        // promises.
        out.read.doc = IniDocument();
        return out;
    }
    out.read.status = IniRead::Status::Ok;
    out.bytes = std::move(file.text);
    out.format = decoded.format;
    return out;
}

}  // namespace

IniRead IniFile::read() const { return std::move(readDecoded(path_).read); }

IniDocument IniFile::load() const { return std::move(read().doc); }

Outcome IniFile::update(const std::function<void(IniDocument&)>& edit) const {
    DecodedIni file = readDecoded(path_);
    // A Missing file goes on with an empty document, which the write below creates; a Failed one
    // stops before any write.
    if (file.read.failed()) return {false, file.read.error + "; it is left as it is"};
    edit(file.read.doc);
    const std::optional<std::string> bytes = encodeTextFile(file.read.doc.serialize(), file.format);
    if (!bytes)
        return {false, path_ + " is written in " + formatName(file.format) +
                           ", which has no byte for a character of the change; the file is left as it is"};
    // A missing file has no bytes to compare and is always written; an existing one is not
    // rewritten when the edit leaves every byte the same.
    if (file.read.status == IniRead::Status::Ok && *bytes == file.bytes) return {true, {}};
    return writeFileAtomically(path_, *bytes);
}

}  // namespace zm
