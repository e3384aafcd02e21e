// Test helpers of the INI and registry classes: a private registry store.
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
#include "TestFolder.h"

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
    const TestFolder& Folder() const { return m_folder; }
    std::string StoreFile(const char* name) const { return m_folder.Linux(std::string("registry/") + name); }

private:
    TestFolder m_folder;
};
