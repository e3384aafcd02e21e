// The clipboard: data of numbered formats, with formats registered by name.
// In process by default; a GUI installs the system's clipboard as a backend.
// A caller opens it, reads or replaces its content and closes it.
#pragma once

#include "Export.h"

#include <string>
#include <vector>

#include "Types.h"

constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;

// Called without the clipboard's lock, so a backend may ask format names.
class VELMORA_EXPORT IClipboardBackend {
public:
    virtual ~IClipboardBackend() = default;
    // The content of every format, replaced at once; false when refused.
    virtual bool SetContent(const std::vector<std::pair<UINT, std::vector<BYTE>>>& content) = 0;
    // The data of a format; false when there is none.
    virtual bool GetData(UINT format, std::vector<BYTE>& data) = 0;
    // The size of a format's data, -1 when there is none.
    virtual long long GetDataSize(UINT format) = 0;
};

// The format of a name (0xC000 and above, the same for equal names ignoring
// case); 0 for an empty or null name.
VELMORA_EXPORT UINT RegisterClipboardFormat(const char* name);
// The name of a registered format; empty for another value.
VELMORA_EXPORT std::string GetClipboardFormatName(UINT format);

// Installs the backend (null: the in-process clipboard again); the caller
// keeps it alive while installed. Returns the one before.
VELMORA_EXPORT IClipboardBackend* SetClipboardBackend(IClipboardBackend* backend);

// Open for one owner at a time: false while another owner has it open.
VELMORA_EXPORT BOOL OpenClipboard(const void* owner);
VELMORA_EXPORT BOOL CloseClipboard();
// Both need the clipboard open. Empty drops the content; SetClipboardData
// queues a format's bytes, which replace the content when it is closed.
VELMORA_EXPORT BOOL EmptyClipboard();
VELMORA_EXPORT BOOL SetClipboardData(UINT format, const void* data, DWORD size);
// The size of a format's data, -1 when there is none (the clipboard need not be open).
VELMORA_EXPORT long long GetClipboardDataSize(UINT format);
// Copies the data of a format; false when there is none.
VELMORA_EXPORT BOOL GetClipboardData(UINT format, std::vector<BYTE>& data);
