// Test helpers of the checker: .xfl lists written by an outside script
// (python3 with struct and crcmod), and a notifier that records what the
// dialog shows and answers file dialogs from a script.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "CNotifier.h"
#include "TestFolder.h"

// One file of a list: its path as stored, its size, and where its CRC
// comes from: the bytes of a file of the test folder (crcOf) or a number.
struct ListEntry {
    std::string path;
    unsigned size = 0;
    std::string crcOf;   // relative to the test folder; empty: crc below
    unsigned crc = 0;
};

struct ListLayout {
    unsigned magic = 0x204C4658;
    unsigned version = 1;
    unsigned totalSize = 3145728;
    unsigned flag = 0;                 // the relative-paths byte
    std::string name = "Course files";
    unsigned date = 1706702400;        // 31/01/2024 12:00:00 UTC
    unsigned growBy = 0;
    std::vector<ListEntry> entries;
};

inline bool HaveListWriter()
{
    return std::system("/usr/bin/python3 -c 'import struct, crcmod' >/dev/null 2>&1") == 0;
}

// Writes the list as rel in the folder through the script; false when it failed.
inline bool WriteListWithPython(const TestFolder& folder, const std::string& rel, const ListLayout& layout)
{
    static const char* const kScript =
        "import sys, struct, crcmod\n"
        "crc32 = crcmod.mkCrcFun(0x104C11DB7, 0, False, 0)\n"
        "a = sys.argv[1:]\n"
        "out, base = a[0], a[1]\n"
        "magic, version, total, flag, date, grow = (int(x) for x in a[2:8])\n"
        "name = a[8].encode('cp1252')\n"
        "rest = a[9:]\n"
        "def text(b):\n"
        "    assert len(b) < 255\n"
        "    return struct.pack('<B', len(b)) + b\n"
        "paths, sizes, crcs = [], [], []\n"
        "for i in range(0, len(rest), 4):\n"
        "    p, s, src, c = rest[i:i + 4]\n"
        "    paths.append(p.encode('cp1252')); sizes.append(int(s))\n"
        "    crcs.append(crc32(open(base + '/' + src, 'rb').read()) if src != '-' else int(c))\n"
        "def array(v):\n"
        "    return struct.pack('<III', 4, len(v), grow) + b''.join(struct.pack('<I', x) for x in v)\n"
        "b = struct.pack('<IIIB', magic, version, total, flag) + text(name) + struct.pack('<I', date)\n"
        "b += array(crcs) + array(sizes)\n"
        "b += struct.pack('<H', len(paths)) + b''.join(text(p) for p in paths)\n"
        "open(out, 'wb').write(b)\n";
    folder.Put(".writelist.py", kScript);
    auto quote = [](const std::string& s) {
        std::string q = "'";
        for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return q + "'";
    };
    std::string command = "/usr/bin/python3 " + quote(folder.Linux(".writelist.py")) + " " + quote(folder.Linux(rel)) +
                          " " + quote(folder.Linux()) + " " + std::to_string(layout.magic) + " " +
                          std::to_string(layout.version) + " " + std::to_string(layout.totalSize) + " " +
                          std::to_string(layout.flag) + " " + std::to_string(layout.date) + " " +
                          std::to_string(layout.growBy) + " " + quote(layout.name);
    for (const ListEntry& e : layout.entries)
        command += " " + quote(e.path) + " " + std::to_string(e.size) + " " + quote(e.crcOf.empty() ? "-" : e.crcOf) +
                   " " + std::to_string(e.crc);
    return std::system(command.c_str()) == 0;
}

// Records message boxes and opened documents; answers file dialogs with the
// paths queued (cancels when none is), optionally holding each dialog until
// released.
class RecordingNotifier : public CNotifier {
public:
    int MessageBox(const char* text, const char*, UINT type) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_shown.push_back(std::string("box: ") + (text ? text : ""));
        return DefaultAnswer(type);
    }
    bool OpenDocument(const char* path) override
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_shown.push_back(std::string("open: ") + (path ? path : ""));
        return true;
    }
    bool FileDialog(CFileDialogRequest& request) override
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_requests.push_back(request.path.str());
        m_inDialog = true;
        m_changed.notify_all();
        m_changed.wait(hold, [&] { return !m_hold; });
        m_inDialog = false;
        if (m_answers.empty()) return false;
        request.path = m_answers.front().c_str();
        m_answers.pop_front();
        return !request.path.IsEmpty();
    }

    void Answer(const std::string& path)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_answers.push_back(path);
    }
    void Hold(bool hold)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_hold = hold;
        m_changed.notify_all();
    }
    void WaitInDialog()
    {
        std::unique_lock<std::mutex> hold(m_lock);
        m_changed.wait(hold, [&] { return m_inDialog; });
    }
    std::vector<std::string> Shown()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_shown;
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_requests;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_shown.clear();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<std::string> m_shown;
    std::vector<std::string> m_requests;
    std::deque<std::string> m_answers;
    bool m_hold = false;
    bool m_inDialog = false;
};

// Installs a notifier for one test.
class NotifierInstalled {
public:
    explicit NotifierInstalled(CNotifier* notifier) { SetNotifier(notifier); }
    ~NotifierInstalled() { SetNotifier(nullptr); }
    NotifierInstalled(const NotifierInstalled&) = delete;
    NotifierInstalled& operator=(const NotifierInstalled&) = delete;
};

// The temporary folder of the system (VELMORA_TEMP) in a test folder for one test.
class TempFolderInstalled {
public:
    explicit TempFolderInstalled(const TestFolder& folder) : m_path(folder.Linux("temp"))
    {
        folder.MakeFolder("temp");
        ::setenv("VELMORA_TEMP", m_path.c_str(), 1);
    }
    ~TempFolderInstalled() { ::unsetenv("VELMORA_TEMP"); }
    TempFolderInstalled(const TempFolderInstalled&) = delete;
    TempFolderInstalled& operator=(const TempFolderInstalled&) = delete;

private:
    std::string m_path;
};
