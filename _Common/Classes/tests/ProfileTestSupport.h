// Test helpers of the INI and registry classes: a private folder reached
// through Windows-style paths, and a private registry store.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "FileFaults.h"
#include "PathMap.h"
#include "RegistryStore.h"

class ProfileFolder {
public:
    ProfileFolder()
    {
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        std::random_device random;
        do {
            m_path = base / ("velmora-profile-" + std::to_string(random()) + std::to_string(random()));
        } while (!std::filesystem::create_directory(m_path));
    }
    ~ProfileFolder()
    {
        FileFaults::Off();
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ProfileFolder(const ProfileFolder&) = delete;
    ProfileFolder& operator=(const ProfileFolder&) = delete;

    std::string Linux(const std::string& name) const { return (m_path / name).string(); }
    // The Windows-style path of name, through the drive map.
    std::string Win(const std::string& name) const
    {
        return std::string(UnmapPath(m_path.string()).c_str()) + "\\" + name;
    }
    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Linux(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(Linux(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Has(const std::string& name) const { return std::filesystem::exists(m_path / name); }

private:
    std::filesystem::path m_path;
};

// A private registry store for one test, in its own folder.
class RegistrySandbox {
public:
    RegistrySandbox()
    {
        ::setenv("VELMORA_REGISTRY_DIR", m_folder.Linux("registry").c_str(), 1);
        ResetRegistryStore();
    }
    ~RegistrySandbox()
    {
        ::unsetenv("VELMORA_REGISTRY_DIR");
        ResetRegistryStore();
    }
    const ProfileFolder& Folder() const { return m_folder; }
    std::string StoreFile(const char* name) const { return m_folder.Linux(std::string("registry/") + name); }

private:
    ProfileFolder m_folder;
};
