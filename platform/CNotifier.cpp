#include "CNotifier.h"

#include <cstdio>

#include "CallSlot.h"

namespace {

// The installed notifier and the default one that serves when none is.
struct NotifierSlot {
    CallSlot slot;
    CNotifier fallback;
};

// Never destroyed: calls may come from other static objects' destructors.
NotifierSlot& Slot()
{
    static NotifierSlot* slot = new NotifierSlot;
    return *slot;
}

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

bool CNotifier::PrintSetup(CPrintSetupRequest&) { return false; }

bool CNotifier::OpenDocument(const char* path)
{
    std::fprintf(stderr, "[open] %s\n", path ? path : "");
    return false;
}

bool CNotifier::ChooseFolder(CFolderRequest&) { return false; }

UINT CNotifier::TrackPopupMenu(const CMenu&, int, int, CWnd*) { return 0; }

// The run ends at once; DoModal takes a dialog that did not end as cancelled.
void CNotifier::RunModal(CDialog&) {}

CNotifierCall::~CNotifierCall() { Slot().slot.Release(&m_notifier); }

CNotifierCall GetNotifier()
{
    NotifierSlot& s = Slot();
    return CNotifierCall(*static_cast<CNotifier*>(s.slot.Hold(&s.fallback)));
}

void SetNotifier(CNotifier* notifier) { Slot().slot.Install(notifier); }

int AfxMessageBox(const char* text, UINT type) { return GetNotifier().MessageBox(text, "", type); }
