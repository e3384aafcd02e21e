// Helpers of the file-utility tests: guards for the settings a test changes.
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
#include "TestFolder.h"

namespace filetest {

namespace fs = std::filesystem;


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
