// The desktop's clipboard (GTK 3, the CLIPBOARD selection) as the clipboard
// backend of a GTK program: every format offered as its target
// (ClipboardTargets.h), "HTML Format" also as text/html. While this process
// owns the clipboard its data is read in place; otherwise the owner is asked
// for the target. Calls run on GTK's thread, whose loop must keep running
// meanwhile when they come from another thread.
#pragma once

#include "Export.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Clipboard.h"

typedef struct _GtkClipboard GtkClipboard;

class VELMORA_EXPORT CGtkClipboard : public IClipboardBackend {
public:
    // After gtk_init; installs itself as the clipboard backend.
    CGtkClipboard();
    // Puts the backend before it back; data still offered is dropped.
    ~CGtkClipboard() override;
    CGtkClipboard(const CGtkClipboard&) = delete;
    CGtkClipboard& operator=(const CGtkClipboard&) = delete;

    bool SetContent(const std::vector<std::pair<UINT, std::vector<BYTE>>>& content) override;
    bool GetData(UINT format, std::vector<BYTE>& data) override;
    long long GetDataSize(UINT format) override;

    // True while the data offered is this process's.
    bool OwnsContent() const { return m_owned != nullptr; }

    struct Content;

private:
    bool Fetch(UINT format, std::vector<BYTE>& data);
    // GTK's calls: the data offered is dropped (replaced, or the clipboard
    // taken by another owner); the clipboard changed owner.
    static void ClearContent(GtkClipboard* clipboard, void* content);
    static void OwnerChanged(GtkClipboard* clipboard, void* event, CGtkClipboard* self);

    IClipboardBackend* m_before = nullptr;
    Content* m_owned = nullptr;  // the data offered, until another owner takes the clipboard
    // The last data fetched from another owner, for the read that follows its size.
    UINT m_cachedFormat = 0;
    uint64_t m_cachedSerial = 0;
    std::vector<BYTE> m_cached;
    uint64_t m_serial = 1;  // counts changes of owner
    unsigned long m_ownerHandler = 0;
};
