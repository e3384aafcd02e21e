// A modeless dialog without display. Its template (caption, style, size and
// controls) is a table in code; Create makes the window and its controls
// (BUTTON: CButton, LISTBOX: CListBox, SysListView32: CListCtrl, others a
// plain CWnd holding the text), then sends WM_INITDIALOG (OnInitDialog).
// A template without WS_VISIBLE makes a hidden dialog. Sizes are kept as the
// template gives them; the presentation places and sizes the windows.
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

    // The control of that id as T; null when none or another kind.
    template <class T>
    T* GetControl(int id) const
    {
        return dynamic_cast<T*>(GetDlgItem(id));
    }

protected:
    // After the controls are made: TRUE.
    virtual BOOL OnInitDialog();
    // WM_COMMAND from a control; nothing here (FALSE).
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    const DialogTemplate& m_template;
    CWnd* m_parent;
    std::vector<std::unique_ptr<CWnd>> m_controls;
};
