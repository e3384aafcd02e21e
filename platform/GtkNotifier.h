// The notifier of a GTK 3 program: message boxes, open and save dialogs and
// the folder chooser (GtkFileChooser), pop-up menus, modal dialogs presented
// by CGtkDialogView, and opening documents with the user's default program
// (GIO). Everything is shown on the thread that runs GTK's main loop; a call
// from another thread is run there and waited for, so that loop must keep
// running meanwhile. Built as a library of its own (platform_gtk), linked
// only by the programs that show windows.
#pragma once

#include "Export.h"

#include <functional>
#include <string>

#include "CNotifier.h"

typedef struct _GtkWindow GtkWindow;
typedef struct _GtkMenu GtkMenu;
class CGtkDialogView;

class VELMORA_EXPORT CGtkNotifier : public CNotifier {
public:
    // On GTK's thread, after gtk_init: that thread owns GTK's main context
    // while the notifier lives.
    CGtkNotifier();
    ~CGtkNotifier() override;
    CGtkNotifier(const CGtkNotifier&) = delete;
    CGtkNotifier& operator=(const CGtkNotifier&) = delete;

    int MessageBox(const char* text, const char* caption, UINT type) override;
    bool FileDialog(CFileDialogRequest& request) override;
    bool OpenDocument(const char* path) override;
    // GTK's print dialog: its "Print to File" printer writing PDF, or any
    // printer CUPS offers, which then gets the document as a print job. With
    // a printer name set, that printer without asking.
    bool PrintSetup(CPrintSetupRequest& request) override;
    // The printer PrintSetup answers with, by its name; "" asks the user.
    void SetPrinterName(std::string name) { m_printerName = std::move(name); }
    // Whether the print backends list a printer of that name (waited for).
    bool HasPrinter(const std::string& name);
    bool ChooseFolder(CFolderRequest& request) override;
    // The menu below the owner's control whose lower-left corner is (x, y),
    // else at the pointer.
    UINT TrackPopupMenu(const CMenu& menu, int x, int y, CWnd* owner) override;
    void RunModal(CDialog& dialog) override;

    // Told of each pop-up menu and modal dialog once it is shown (a script
    // may then answer it as a user would); none by default.
    void SetMenuShownHandler(std::function<void(GtkMenu*, const CMenu&)> handler) { m_menuShown = std::move(handler); }
    void SetModalShownHandler(std::function<void(CGtkDialogView&)> handler) { m_modalShown = std::move(handler); }

    // The window that dialogs are placed over; null: none.
    void SetParent(GtkWindow* parent) { m_parent = parent; }

private:
    GtkWindow* m_parent = nullptr;
    std::string m_printerName;
    bool m_owned = false;
    std::function<void(GtkMenu*, const CMenu&)> m_menuShown;
    std::function<void(CGtkDialogView&)> m_modalShown;
};
