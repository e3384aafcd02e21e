// Test helpers for the CRC-guarded files: a private folder, a recording
// notifier and the test clock.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "CNotifier.h"
#include "CString.h"
#include "Clock.h"
#include "PathMap.h"

// A folder made for one test and removed with its content afterwards.
class TestFolder {
public:
    TestFolder()
    {
        std::random_device rd;
        const auto base = std::filesystem::temp_directory_path();
        for (;;) {
            m_path = base / ("velmora-crc-" + std::to_string(rd()));
            if (std::filesystem::create_directory(m_path)) break;
        }
    }
    ~TestFolder()
    {
        std::error_code ec;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(m_path, ec);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    std::string Linux(const std::string& name = "") const { return name.empty() ? m_path.string() : (m_path / name).string(); }
    // The Windows-style path of name in the folder (the folder itself with a trailing backslash when name is empty).
    CString Win(const std::string& name = "") const { return UnmapPath(m_path.string()) + "\\" + name.c_str(); }

    void Put(const std::string& name, const std::string& bytes) const
    {
        std::ofstream(Linux(name), std::ios::binary | std::ios::trunc) << bytes;
    }
    std::string Get(const std::string& name) const
    {
        std::ifstream in(Linux(name), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool Has(const std::string& name) const { return std::filesystem::exists(Linux(name)); }
    // Names in the folder, hidden ones too.
    std::vector<std::string> List() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(m_path)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::filesystem::path m_path;
};

// Records message boxes and the wait cursor; installed for its lifetime.
class RecordingNotifier : public CNotifier {
public:
    RecordingNotifier() { SetNotifier(this); }
    ~RecordingNotifier() override { SetNotifier(nullptr); }

    int MessageBox(const char* text, const char*, UINT type) override
    {
        texts.push_back(text ? text : "");
        types.push_back(type);
        if (onMessage) onMessage();
        return IDOK;
    }
    void BeginWaitCursor() override { ++waitBegins; }
    void EndWaitCursor() override { ++waitEnds; }

    std::vector<std::string> texts;
    std::vector<UINT> types;
    std::function<void()> onMessage;
    int waitBegins = 0;
    int waitEnds = 0;
};

// The test clock for the lifetime of the object.
struct TestClock {
    explicit TestClock(DWORD start = 1000000) { SetTestClock(start); }
    ~TestClock() { ClearTestClock(); }
};

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}
