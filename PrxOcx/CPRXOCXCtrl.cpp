/*
 * Wraps a page dialog as a control. Init gives the dialog its address, its socket choice and an
 * event target that forwards commands as FSCommand events. The page window is created once both a
 * site is given through CreateControlWindow and Init has run, whichever of the two comes second.
 * OnDraw keeps the page sized to the control's bounds, and variables are queued on the dialog.
 */
#include "CPRXOCXCtrl.h"

#include "BindTrace.h"
#include "CPageSite.h"
#include "CPrxOcxDlg.h"
#include "PageText.h"
#include "PrxTrace.h"

namespace {
constexpr char kSource[] = "PRXOCXCtl";
}

CPRXOCXCtrl::CPRXOCXCtrl() : m_pDialog(std::make_unique<CPrxOcxDlg>()), m_self(std::make_shared<CPRXOCXCtrl*>(this))
{
    BindTrace(0);
}

CPRXOCXCtrl::~CPRXOCXCtrl()
{
    *m_self = nullptr;
    DestroyControlWindow();
}

void CPRXOCXCtrl::SetVariable(const std::u16string& name, const std::u16string& value)
{
    m_pDialog->QueueVariable(U16ToUtf8(name), U16ToUtf8(value));
}

bool CPRXOCXCtrl::Init(const std::u16string& baseUrl, bool useSocket)
{
    PrxTraceText(0, kSource, __LINE__, "Init IN");
    if (!m_pDialog->HasWindow()) {
        m_pDialog->SetUseSocket(useSocket);
        m_pDialog->SetMovieAddress(U16ToUtf8(baseUrl));
        m_pDialog->SetEventTarget([this](const char* command, const char* args) { FireFSCommand(command, args); });
        if (HasWindow()) CreatePage();
    }
    PrxTraceText(0, kSource, __LINE__, "Init OUT");
    return true;
}

BOOL CPRXOCXCtrl::CreateControlWindow(CPageSite& site, const RECT& bounds)
{
    if (m_site) return FALSE;
    m_site = &site;
    m_bounds = bounds;
    return OnCreate() == 0;
}

int CPRXOCXCtrl::OnCreate()
{
    if (!m_pDialog->HasWindow() && m_pDialog->HasEventTarget()) CreatePage();
    return 0;
}

void CPRXOCXCtrl::CreatePage()
{
    // The page fills the control from the origin: bounds (10,20)-(110,70) give a page rectangle
    // 100 wide and 50 high.
    m_pDialog->Create(*m_site, this, RECT{0, 0, m_bounds.right - m_bounds.left, m_bounds.bottom - m_bounds.top});
}

void CPRXOCXCtrl::DestroyControlWindow()
{
    if (m_pDialog->HasWindow()) m_pDialog->DestroyWindow();
    m_site = nullptr;
}

void CPRXOCXCtrl::OnDraw(const RECT& bounds)
{
    m_bounds = bounds;
    if (m_pDialog->HasWindow())
        m_pDialog->MoveWindow(RECT{0, 0, bounds.right - bounds.left, bounds.bottom - bounds.top});
}

void CPRXOCXCtrl::SetTempDirectory(const std::u16string& folder)
{
    if (!m_site || !m_pDialog->HasWindow()) return;
    // The task holds the shared cell, not this. The destructor nulls the cell, so a task that runs
    // after the control is gone does nothing.
    m_site->Post([self = m_self, folder] {
        CPRXOCXCtrl* control = *self;
        if (control && control->m_pDialog->HasWindow()) control->m_pDialog->OnSetTempDirectory(folder);
    });
}

void CPRXOCXCtrl::FireFSCommand(const char* command, const char* args)
{
    if (m_pEvents) m_pEvents->FSCommand(Utf8ToU16(command), Utf8ToU16(args));
}
