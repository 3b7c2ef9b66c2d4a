#pragma once
// The files one command reads and writes, checked together before anything
// is written: an output must never destroy an input of the same command
// (a history printed over itself, a report written over the history it
// came from), two outputs must not fight over one file, and an output must
// be a place where a regular file can go.
#include <string>
#include <vector>

#include "common/Result.h"

namespace zm {

// A file named on a command line, with the option that named it.
struct NamedFile {
    std::string option;  // "--pdf", "--history", ...
    std::string path;
};

// Whether two paths name one file: the same path written another way, a
// symbolic link to it, or a hard link (the same device and inode). Files
// that do not exist yet are the same when their paths, links followed, are.
bool sameFile(const std::string& a, const std::string& b);

// Refuses, with a message naming the options and files, an empty file name
// and an output that is the same file as an input or as another output.
Outcome checkFilesApart(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

// checkFilesApart, and refuses as well an output that exists but is not a
// regular file (a folder, a device, a FIFO), or whose folder does not exist:
// for a command that should learn it before a long run rather than after.
// An input is not checked further: reading it tells what is wrong with it.
Outcome checkCommandFiles(const std::vector<NamedFile>& inputs, const std::vector<NamedFile>& outputs);

}  // namespace zm
