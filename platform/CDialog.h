// A modeless dialog without display. Its template (caption, style, size and
// controls) is a table in code; Create makes the window and its controls
// (BUTTON: CButton, LISTBOX: CListBox, SysListView32: CListCtrl, others a
// plain CWnd holding the text), then sends WM_INITDIALOG (OnInitDialog).
// A template without WS_VISIBLE makes a hidden dialog. Sizes are kept as the
// template gives them; the presentation places and sizes the windows.
// DoModal makes the dialog, shows it and lets the notifier run it until
// EndDialog (the presentation shows it; a test drives it; the default
// notifier cancels it); then the dialog is destroyed. The buttons IDOK and
// IDCANCEL and WM_CLOSE reach OnOK and OnCancel; a modeless dialog that ends
// is hidden.
#pragma once

#include "Export.h"

#include <memory>
#include <vector>

#include "CWnd.h"

struct VELMORA_EXPORT DialogControl {
    LPCSTR className;
    LPCSTR text;
    UINT id;
    DWORD style;
    RECT rect;
};

struct VELMORA_EXPORT DialogTemplate {
    UINT id;
    LPCSTR caption;
    DWORD style;
    RECT rect;
    std::vector<DialogControl> controls;
};

class VELMORA_EXPORT CDialog : public CWnd {
public:
    // The template must outlive the dialog.
    explicit CDialog(const DialogTemplate& dialogTemplate, CWnd* parent = nullptr);
    ~CDialog() override;

    // FALSE when already made or a control could not be.
    virtual BOOL Create(CWnd* parent = nullptr);
    UINT GetTemplateId() const { return m_template.id; }
    const DialogTemplate& GetTemplate() const { return m_template; }

    // EndDialog's result; -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    // Ends a modal run with result, or hides a modeless dialog.
    void EndDialog(int result);
    bool IsModal() const { return m_modal; }
    // A modal run has ended (EndDialog) and not yet returned.
    bool HasEnded() const { return m_ended; }

    // The control of that id as T; null when none or another kind.
    template <class T>
    T* GetControl(int id) const
    {
        return dynamic_cast<T*>(GetDlgItem(id));
    }

protected:
    // After the controls are made: TRUE.
    virtual BOOL OnInitDialog();
    // WM_COMMAND from a control; nothing here (FALSE). Not handled: IDOK and
    // IDCANCEL go to OnOK and OnCancel.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // WM_NOTIFY from a control: TRUE when handled, *result its answer.
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result);
    // EndDialog(IDOK), EndDialog(IDCANCEL).
    virtual void OnOK();
    virtual void OnCancel();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    const DialogTemplate& m_template;
    CWnd* m_parent;
    std::vector<std::unique_ptr<CWnd>> m_controls;
    bool m_modal = false;
    bool m_ended = false;
    int m_result = -1;
};
