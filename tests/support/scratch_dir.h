// A folder of the running test's own for the files it writes: named after
// the test and the process, so runs side by side do not meet, and removed
// with everything in it when the test is done.
#pragma once

#include <string>

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // The path of a file `name` in the folder.
    std::string File(const std::string& name) const;

private:
    std::string path_;
};
