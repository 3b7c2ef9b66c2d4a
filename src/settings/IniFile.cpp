#include "settings/IniFile.h"

namespace zm {

IniDocument IniFile::load() const {
    const FileText file = readWholeFile(path_);
    if (file.status != FileText::Status::Ok) return IniDocument();
    return IniDocument::parse(file.text);
}

WriteOutcome IniFile::update(const std::function<void(IniDocument&)>& edit) const {
    const FileText file = readWholeFile(path_);
    if (file.status == FileText::Status::Failed) return {false, file.error};
    IniDocument doc = IniDocument::parse(file.text);
    edit(doc);
    return writeFileAtomically(path_, doc.serialize());
}

}  // namespace zm
