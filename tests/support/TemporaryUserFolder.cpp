#include "support/TemporaryUserFolder.h"

#include <fstream>
#include <stdexcept>

namespace zm::app {

TemporaryUserFolder::TemporaryUserFolder() : path_(dir_.path().toStdString()) {
    // A test without its folder would run on whatever the path names.
    if (!dir_.isValid()) throw std::runtime_error("no temporary user folder: " + dir_.errorString().toStdString());
}

std::string TemporaryUserFolder::file(const std::string& name) const { return path_ + "/" + name; }

void TemporaryUserFolder::write(const std::string& name, const std::string& text) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file(name));
}

}  // namespace zm::app
