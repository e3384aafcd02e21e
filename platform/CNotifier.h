// What library code asks of the user interface (message boxes, the wait cursor,
// file dialogs) goes through one notifier. The default one logs and answers
// with the default button; the host or a test installs its own.
#pragma once

#include "Export.h"

#include <memory>
#include <string>

#include "CString.h"
#include "Types.h"

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONHAND = 0x10;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONSTOP = 0x10;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONEXCLAMATION = 0x30;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONASTERISK = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_TYPEMASK = 0xF;

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// An open or save dialog: what the caller offers and, on success, what the user chose.
struct VELMORA_EXPORT CFileDialogRequest {
    bool open = true;
    CString title;
    CString filter;       // "Text (*.txt)|*.txt||"
    CString defaultExt;
    CString initialDir;
    CString path;         // in: proposed name; out: the chosen path
    CString fileTitle;    // out: the chosen name without its folder
};

// A printer that takes a printed document as a PDF file and prints it.
class VELMORA_EXPORT CPrintDestination {
public:
    virtual ~CPrintDestination() = default;
    // The printer's name, for messages.
    virtual std::string GetName() const = 0;
    // A new, empty file of the user's own (a Linux path) to write the
    // document in; "" when none can be made.
    virtual std::string NewDocument() = 0;
    // Prints that document as a job titled title, and removes the file in
    // every case; false with the reason when the printer did not take it.
    [[nodiscard]] virtual bool Submit(const std::string& document, const CString& title, std::string* reason) = 0;
    // Removes a document that is not to be printed.
    virtual void Discard(const std::string& document) = 0;
};

// The print-setup dialog: the printer the user chose, its printable area in
// pixels and its resolution in pixels an inch. Either a PDF file (its Linux
// path) or a printer that takes the document.
struct VELMORA_EXPORT CPrintSetupRequest {
    CString documentName;  // in: what is printed
    std::string pdfPath;   // out: the PDF file printer
    std::shared_ptr<CPrintDestination> printer;  // out: any other printer
    int printableWidth = 0;
    int printableHeight = 0;
    int resolution = 0;
};

// A folder chooser: what the caller offers and, on success, the folder chosen.
// Folders are Windows-style texts.
struct VELMORA_EXPORT CFolderRequest {
    CString title;      // text above the folders; empty: none
    CString root;       // the chooser's top folder; empty: every folder
    CString selection;  // the folder selected at first; empty: none
    CString path;       // out: the folder chosen
};

class CDialog;
class CMenu;
class CWnd;

class VELMORA_EXPORT CNotifier {
public:
    virtual ~CNotifier() = default;
    virtual int MessageBox(const char* text, const char* caption, UINT type);
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
    // True when the user chose a file; the default one cancels.
    virtual bool FileDialog(CFileDialogRequest& request);
    // True when the user chose a printer; the default one cancels.
    virtual bool PrintSetup(CPrintSetupRequest& request);
    // Opens a document (a Windows-style path) with the user's program for
    // its type; true when it was handed over. The default one logs, false.
    virtual bool OpenDocument(const char* path);
    // True when the user chose a folder; the default one cancels.
    virtual bool ChooseFolder(CFolderRequest& request);
    // The command chosen from a pop-up menu shown at (x, y) (screen) for
    // owner; 0 for none. The default one chooses none.
    virtual UINT TrackPopupMenu(const CMenu& menu, int x, int y, CWnd* owner);
    // Runs a modal dialog, made and shown, until it ends (EndDialog). The
    // default one returns at once: the dialog is cancelled.
    virtual void RunModal(CDialog& dialog);

    // The answer of the default button of a message box of this type.
    static int DefaultAnswer(UINT type);
};

// One call on the installed notifier: while it lives, SetNotifier cannot
// take that notifier away, so GetNotifier().MessageBox(...) never runs on a
// notifier that another thread has destroyed. Keep it for one call only.
class VELMORA_EXPORT CNotifierCall {
public:
    ~CNotifierCall();
    CNotifierCall(const CNotifierCall&) = delete;
    CNotifierCall& operator=(const CNotifierCall&) = delete;

    int MessageBox(const char* text, const char* caption, UINT type) { return m_notifier.MessageBox(text, caption, type); }
    void BeginWaitCursor() { m_notifier.BeginWaitCursor(); }
    void EndWaitCursor() { m_notifier.EndWaitCursor(); }
    bool FileDialog(CFileDialogRequest& request) { return m_notifier.FileDialog(request); }
    bool OpenDocument(const char* path) { return m_notifier.OpenDocument(path); }
    bool PrintSetup(CPrintSetupRequest& request) { return m_notifier.PrintSetup(request); }
    bool ChooseFolder(CFolderRequest& request) { return m_notifier.ChooseFolder(request); }
    UINT TrackPopupMenu(const CMenu& menu, int x, int y, CWnd* owner)
    {
        return m_notifier.TrackPopupMenu(menu, x, y, owner);
    }
    void RunModal(CDialog& dialog) { m_notifier.RunModal(dialog); }

private:
    friend VELMORA_EXPORT CNotifierCall GetNotifier();
    explicit CNotifierCall(CNotifier& held) : m_notifier(held) {}

    CNotifier& m_notifier;
};

// The installed notifier (the default one when none is), held for the life
// of the result.
VELMORA_EXPORT CNotifierCall GetNotifier();
// Installs a notifier (not owned); null puts the default back. Returns once
// no call on the notifier it replaces is in flight (calls of this thread
// aside), so that the caller may then destroy that one.
VELMORA_EXPORT void SetNotifier(CNotifier* notifier);

VELMORA_EXPORT int AfxMessageBox(const char* text, UINT type = MB_OK);
