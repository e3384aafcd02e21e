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
#include "TestFolder.h"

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
