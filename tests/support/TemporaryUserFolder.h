#pragma once
// A user folder of the program's own for one GUI test: a new folder in the
// system's temporary folder, empty but for the files the test writes into
// it ("Parameters.ini", a TEC base), and removed with all it holds when the
// object goes, whether the test passed or stopped half-way.
#include <QTemporaryDir>
#include <string>

namespace zm::app {

class TemporaryUserFolder {
public:
    TemporaryUserFolder();

    // The folder, as AppContext and the windows take it.
    const std::string& path() const { return path_; }
    // The folder's file `name`.
    std::string file(const std::string& name) const;
    // Writes `text` as the folder's file `name`, replacing what it held.
    void write(const std::string& name, const std::string& text) const;

private:
    QTemporaryDir dir_;
    std::string path_;
};

}  // namespace zm::app
