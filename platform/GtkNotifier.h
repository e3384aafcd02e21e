// The notifier of a GTK 3 program: message boxes, open and save dialogs
// (GtkFileChooser) and opening documents with the user's default program
// (GIO). Everything is shown on the thread that runs GTK's main loop; a call
// from another thread is run there and waited for, so that loop must keep
// running meanwhile. Built as a library of its own (platform_gtk), linked
// only by the programs that show windows.
#pragma once

#include "Export.h"

#include "CNotifier.h"

typedef struct _GtkWindow GtkWindow;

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
    // GTK's print dialog; the printer must be its "Print to File" one
    // writing PDF (a real printer is not reached: false, logged).
    bool PrintSetup(CPrintSetupRequest& request) override;

    // The window that dialogs are placed over; null: none.
    void SetParent(GtkWindow* parent) { m_parent = parent; }

private:
    GtkWindow* m_parent = nullptr;
    bool m_owned = false;
};
