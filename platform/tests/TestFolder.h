// The one private folder of the tests: made for one test, reached through its
// Linux path or its Windows-style path (through the drive map), and removed
// with everything in it afterwards (read-only folders included).
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "CString.h"
#include "FileFaults.h"
#include "PathMap.h"

// A Windows-style path: a CString that also converts to std::string.
class TestPath : public CString {
public:
    explicit TestPath(const std::string& text) : CString(text.c_str()) {}
    operator std::string() const { return std::string(c_str(), static_cast<size_t>(GetLength())); }
    std::string str() const { return *this; }
};

class TestFolder {
public:
    TestFolder()
    {
        namespace fs = std::filesystem;
        std::random_device random;
        const fs::path base = fs::temp_directory_path();
        for (int i = 0; i < 100 && m_path.empty(); ++i) {
            const fs::path candidate = base / ("velmora-test-" + std::to_string(random()) + std::to_string(random()));
            std::error_code ec;
            if (fs::create_directory(candidate, ec)) m_path = candidate.string();
        }
        if (m_path.empty()) throw std::runtime_error("no test folder");
    }
    ~TestFolder()
    {
        namespace fs = std::filesystem;
        FileFaults::Off();
        std::error_code ec;
        // Folders made read-only by a test must be writable to be emptied.
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ec);
        for (auto it = fs::recursive_directory_iterator(m_path, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_directory() && !it->is_symlink()) {
                std::error_code ignored;
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
        fs::remove_all(m_path, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    // Linux path of rel (slashes) inside the folder; the folder itself when rel is empty.
    std::string Linux(const std::string& rel = "") const { return rel.empty() ? m_path : m_path + "/" + rel; }
    // Windows-style path of rel (backslashes) inside the folder; the folder itself,
    // without a trailing backslash, when rel is empty.
    TestPath Win(const std::string& rel = "") const
    {
        const std::string w(UnmapPath(m_path).c_str());
        return TestPath(rel.empty() ? w : w + "\\" + rel);
    }
    // The folder's Windows-style path with a trailing backslash.
    CString WinFolder() const { return Win() + "\\"; }

    void MakeFolder(const std::string& rel) const { std::filesystem::create_directories(Linux(rel)); }
    void Put(const std::string& rel, const std::string& bytes) const
    {
        std::ofstream(Linux(rel), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Get(const std::string& rel) const
    {
        std::ifstream in(Linux(rel), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // True when rel exists (a link counts, whatever it points at).
    bool Has(const std::string& rel) const { return std::filesystem::exists(std::filesystem::symlink_status(Linux(rel))); }
    // Names directly in folder rel (hidden ones too), sorted.
    std::vector<std::string> List(const std::string& rel = "") const
    {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Linux(rel), ec)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every file under rel (the whole folder when empty) with its bytes, and
    // every folder (its name ending with a slash, no bytes); names relative to
    // the test folder. A failed operation leaves it as it was.
    std::map<std::string, std::string> Snapshot(const std::string& rel = "") const
    {
        namespace fs = std::filesystem;
        std::map<std::string, std::string> files;
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(Linux(rel), ec); !ec && it != fs::end(it); it.increment(ec)) {
            const std::string name = fs::relative(it->path(), Linux()).string();
            if (it->is_directory()) files[name + "/"];
            else files[name] = Get(name);
        }
        return files;
    }
    // Removes every write permission bit of rel.
    void ReadOnly(const std::string& rel) const
    {
        namespace fs = std::filesystem;
        fs::permissions(Linux(rel), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
    }

private:
    std::string m_path;
};
