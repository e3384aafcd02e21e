/*
 * Behaves like the system clipboard calls, with one process-wide state behind a single mutex
 * holding the format names, the open flag and the staged data. A writer calls OpenClipboard,
 * EmptyClipboard, SetClipboardData, then CloseClipboard, which hands the staged formats to the
 * backend as one set. Reads go straight to the backend, whether the clipboard is open or not. The
 * backend is the one installed through SetClipboardBackend, or else an in-memory map.
 */
#include "Clipboard.h"

#include <map>
#include <utility>

#include "ThreadSafety.h"

namespace {

class InProcessClipboard : public IClipboardBackend {
public:
    bool SetContent(const std::vector<std::pair<UINT, std::vector<BYTE>>>& content) override
    {
        MutexLock lock(m_mutex);
        m_data.clear();
        // The whole content is replaced; if a format appears twice in content, the later entry
        // wins.
        for (const auto& entry : content) m_data[entry.first] = entry.second;
        return true;
    }
    bool GetData(UINT format, std::vector<BYTE>& data) override
    {
        MutexLock lock(m_mutex);
        auto it = m_data.find(format);
        if (it == m_data.end()) return false;
        data = it->second;
        return true;
    }
    long long GetDataSize(UINT format) override
    {
        MutexLock lock(m_mutex);
        auto it = m_data.find(format);
        // -1 for an absent format, so it can be told apart from an empty one of size 0.
        return it == m_data.end() ? -1 : static_cast<long long>(it->second.size());
    }

private:
    Mutex m_mutex;
    std::map<UINT, std::vector<BYTE>> m_data GUARDED_BY(m_mutex);
};

struct ClipboardState {
    Mutex mutex;
    InProcessClipboard inProcess;
    IClipboardBackend* backend GUARDED_BY(mutex) = nullptr;
    std::vector<std::string> names GUARDED_BY(mutex);  // format 0xC000 + i
    const void* owner GUARDED_BY(mutex) = nullptr;
    bool open GUARDED_BY(mutex) = false;
    bool emptied GUARDED_BY(mutex) = false;
    std::vector<std::pair<UINT, std::vector<BYTE>>> pending GUARDED_BY(mutex);
};

ClipboardState& State()
{
    // A function-local static, created on first use.
    static ClipboardState state;
    return state;
}

IClipboardBackend& Backend(ClipboardState& s) REQUIRES(s.mutex)
{
    return s.backend ? *s.backend : s.inProcess;
}

// Case folding covers ASCII letters only: "Rich Text" equals "rich text".
bool SameNameIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return i == a.size() && b[i] == 0;
}

constexpr UINT kFirstRegistered = 0xC000;
// With at most 0x3FFF names, registered formats run from 0xC000 to 0xFFFE.
constexpr size_t kMostRegistered = 0x3FFF;

}  // namespace

UINT RegisterClipboardFormat(const char* name)
{
    // A null or empty name gives 0, which SetClipboardData refuses.
    if (!name || !*name) return 0;
    ClipboardState& s = State();
    MutexLock lock(s.mutex);
    for (size_t i = 0; i < s.names.size(); ++i)
        if (SameNameIgnoringCase(s.names[i], name)) return kFirstRegistered + UINT(i);
    if (s.names.size() >= kMostRegistered) return 0;
    s.names.emplace_back(name);
    return kFirstRegistered + UINT(s.names.size() - 1);
}

std::string GetClipboardFormatName(UINT format)
{
    ClipboardState& s = State();
    MutexLock lock(s.mutex);
    // With two names registered, 0xC002 gives index 2, which is out of range, so the result is
    // empty.
    if (format < kFirstRegistered || format - kFirstRegistered >= s.names.size()) return {};
    return s.names[format - kFirstRegistered];
}

IClipboardBackend* SetClipboardBackend(IClipboardBackend* backend)
{
    ClipboardState& s = State();
    MutexLock lock(s.mutex);
    IClipboardBackend* before = s.backend;
    s.backend = backend;
    // The previous backend is returned so that the caller can restore it; null selects the
    // in-memory one again.
    return before;
}

BOOL OpenClipboard(const void* owner)
{
    ClipboardState& s = State();
    MutexLock lock(s.mutex);
    // A second open fails until CloseClipboard runs, whatever the owner.
    if (s.open) return FALSE;
    s.open = true;
    s.owner = owner;
    s.emptied = false;
    s.pending.clear();
    return TRUE;
}

BOOL CloseClipboard()
{
    ClipboardState& s = State();
    IClipboardBackend* backend = nullptr;
    std::vector<std::pair<UINT, std::vector<BYTE>>> content;
    bool replace = false;
    {
        MutexLock lock(s.mutex);
        if (!s.open) return FALSE;
        // Without EmptyClipboard the backend is not touched, and closing returns TRUE.
        replace = s.emptied;
        content.swap(s.pending);
        backend = &Backend(s);
    }
    // The backend runs unlocked: a desktop clipboard asks the format names
    // and serves other programs meanwhile. The clipboard stays open until it is done.
    const bool ok = !replace || backend->SetContent(content);
    MutexLock lock(s.mutex);
    s.open = false;
    s.emptied = false;
    s.owner = nullptr;
    return ok ? TRUE : FALSE;
}

BOOL EmptyClipboard()
{
    ClipboardState& s = State();
    MutexLock lock(s.mutex);
    if (!s.open) return FALSE;
    s.emptied = true;
    s.pending.clear();
    return TRUE;
}

BOOL SetClipboardData(UINT format, const void* data, DWORD size)
{
    ClipboardState& s = State();
    MutexLock lock(s.mutex);
    // Data may only be staged after EmptyClipboard in the current open; null data with size 0
    // stages an empty entry.
    if (!s.open || !s.emptied || format == 0 || (!data && size)) return FALSE;
    const BYTE* p = static_cast<const BYTE*>(data);
    std::vector<BYTE> bytes(p, p + size);
    // Setting a format again replaces its staged bytes and keeps its place in the order.
    for (auto& entry : s.pending)
        if (entry.first == format) {
            entry.second = std::move(bytes);
            return TRUE;
        }
    s.pending.emplace_back(format, std::move(bytes));
    return TRUE;
}

long long GetClipboardDataSize(UINT format)
{
    ClipboardState& s = State();
    IClipboardBackend* backend = nullptr;
    {
        MutexLock lock(s.mutex);
        backend = &Backend(s);
    }
    // The backend is called outside the lock, as in CloseClipboard.
    return backend->GetDataSize(format);
}

BOOL GetClipboardData(UINT format, std::vector<BYTE>& data)
{
    data.clear();
    ClipboardState& s = State();
    IClipboardBackend* backend = nullptr;
    {
        MutexLock lock(s.mutex);
        backend = &Backend(s);
    }
    return backend->GetData(format, data) ? TRUE : FALSE;
}
