// Helpers of the file-utility tests: a private folder reached through the
// drive map, and guards for the settings a test changes.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "CString.h"
#include "FileSystem.h"
#include "PathMap.h"

namespace filetest {

namespace fs = std::filesystem;

// A folder made for one test and removed with everything in it afterwards.
class Folder {
public:
    Folder()
    {
        std::random_device random;
        for (int i = 0; i < 100 && m_path.empty(); ++i) {
            const fs::path candidate = fs::temp_directory_path() / ("velmora-futil-" + std::to_string(random()));
            if (fs::create_directory(candidate)) m_path = candidate.string();
        }
        if (m_path.empty()) throw std::runtime_error("no test folder");
    }
    ~Folder()
    {
        // Folders made read-only by a test must be writable to be emptied.
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory() && !it->is_symlink()) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
        }
        fs::remove_all(m_path, ec);
    }
    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;

    // Linux path of rel (slashes) inside the folder.
    std::string Linux(const std::string& rel = "") const { return rel.empty() ? m_path : m_path + "/" + rel; }
    // Windows-style path of rel (backslashes) inside the folder, through the drive map.
    CString Win(const std::string& rel = "") const
    {
        const std::string w(UnmapPath(m_path).c_str());
        return CString(rel.empty() ? w : w + "\\" + rel);
    }

    void MakeFolder(const std::string& rel) const { fs::create_directories(Linux(rel)); }
    void Put(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(Linux(rel), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Get(const std::string& rel) const
    {
        std::ifstream in(Linux(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Has(const std::string& rel) const { return fs::exists(fs::symlink_status(Linux(rel))); }
    // Names directly in folder rel (hidden ones too), sorted.
    std::vector<std::string> List(const std::string& rel = "") const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(Linux(rel), ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    void ReadOnly(const std::string& rel) const
    {
        fs::permissions(Linux(rel), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

private:
    std::string m_path;
};

// Sets an environment variable for the life of the guard.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::string& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        if (old) m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvGuard()
    {
        if (m_had) setenv(m_name, m_old.c_str(), 1);
        else unsetenv(m_name);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

// Puts the drive map back when the test ends.
struct DriveMapGuard {
    ~DriveMapGuard()
    {
        ResetDriveMap();
        ClearTestDiskSpace();
    }
};

}  // namespace filetest
