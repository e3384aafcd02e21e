// The private folder of a fuzz target: made once per process (mode 0700),
// in memory (/dev/shm) where it can be, else in /tmp; the process ends when
// no folder can be made.
#pragma once

#include <cstdlib>
#include <string>

// The folder's Linux path; tag names the target ("inifuzz").
inline const std::string& FuzzFolder(const char* tag)
{
    static const std::string folder = [tag] {
        for (const char* base : {"/dev/shm", "/tmp"}) {
            std::string pattern = std::string(base) + "/velmora-" + tag + "-XXXXXX";
            if (const char* made = ::mkdtemp(pattern.data())) return std::string(made);
        }
        std::abort();
    }();
    return folder;
}
