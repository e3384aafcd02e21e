// A button without display: push button, check box or radio button, its
// text, state and check. A click as the user makes it toggles an automatic
// box, checks an automatic radio button and clears the others of its group,
// and tells the parent (WM_COMMAND, BN_CLICKED).
#pragma once

#include "Export.h"

#include "CWnd.h"

constexpr DWORD BS_PUSHBUTTON = 0x0;
constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
constexpr DWORD BS_CHECKBOX = 0x2;
constexpr DWORD BS_AUTOCHECKBOX = 0x3;
constexpr DWORD BS_RADIOBUTTON = 0x4;
constexpr DWORD BS_GROUPBOX = 0x7;
constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
constexpr DWORD BS_TYPEMASK = 0xF;
constexpr DWORD BS_LEFT = 0x100;
constexpr DWORD BS_FLAT = 0x8000;

class VELMORA_EXPORT CButton : public CWnd {
public:
    CButton() = default;
    ~CButton() override;

    BOOL Create(LPCSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    // The user's click (BM_CLICK): nothing when disabled.
    void Click();

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    int m_check = BST_UNCHECKED;
};
