// Test helpers of the file layer: a private folder and a child process.
#pragma once

#include <dirent.h>
#include <ftw.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "PathMap.h"

// A folder made for one test and removed with everything in it afterwards.
class TempFolder {
public:
    TempFolder()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/velmora-files-XXXXXX";
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        m_path = pattern;
    }
    ~TempFolder()
    {
        ::nftw(m_path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
               FTW_DEPTH | FTW_PHYS);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Linux path of rel (slashes) inside the folder.
    std::string Linux(const std::string& rel = "") const { return rel.empty() ? m_path : m_path + "/" + rel; }
    // Windows-style path of rel (backslashes) inside the folder, through the drive map.
    std::string Win(const std::string& rel = "") const
    {
        std::string w(UnmapPath(m_path).c_str());
        return rel.empty() ? w : w + "\\" + rel;
    }

    void MakeFolder(const std::string& rel) const { ::mkdir(Linux(rel).c_str(), 0777); }
    void Put(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(Linux(rel), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Get(const std::string& rel) const
    {
        std::ifstream in(Linux(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Has(const std::string& rel) const
    {
        struct stat st;
        return ::lstat(Linux(rel).c_str(), &st) == 0;
    }
    // Names directly in folder rel (hidden ones too), sorted.
    std::vector<std::string> List(const std::string& rel = "") const
    {
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(Linux(rel).c_str())) {
            while (const dirent* e = ::readdir(dir)) {
                const std::string name(e->d_name);
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string m_path;
};

// Runs body in a child process; its result is the child's exit code
// (-1 when the child did not end normally).
inline int InChild(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body() & 0xFF);
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}
