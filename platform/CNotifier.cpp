#include "CNotifier.h"

#include <atomic>
#include <cstdio>

namespace {
CNotifier g_default;
std::atomic<CNotifier*> g_current{nullptr};
}  // namespace

int CNotifier::DefaultAnswer(UINT type)
{
    static const int buttons[6][3] = {
        {IDOK, IDOK, IDOK},
        {IDOK, IDCANCEL, IDCANCEL},
        {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO, IDNO},
        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    UINT kind = type & MB_TYPEMASK;
    if (kind > 5) kind = 0;
    UINT def = (type >> 8) & 0xF;
    if (def > 2) def = 0;
    return buttons[kind][def];
}

int CNotifier::MessageBox(const char* text, const char* caption, UINT type)
{
    std::fprintf(stderr, "[message] %s%s%s\n", caption && *caption ? caption : "", caption && *caption ? ": " : "",
                 text ? text : "");
    return DefaultAnswer(type);
}

bool CNotifier::FileDialog(CFileDialogRequest&) { return false; }

CNotifier& GetNotifier()
{
    CNotifier* n = g_current.load();
    return n ? *n : g_default;
}

void SetNotifier(CNotifier* notifier) { g_current.store(notifier); }

int AfxMessageBox(const char* text, UINT type) { return GetNotifier().MessageBox(text, "", type); }
