// What the navigation bar asks of the harness that holds it: the windows of
// its test-window commands and the parameters dialog.
#pragma once

#include "Types.h"

class CWnd;

class CNavBarOwner {
public:
    // The window of test-window command 1 (expected updates), 2 (profile
    // updates) or 3 (trace).
    virtual CWnd& GetTestWindow(UINT command) = 0;
    // The parameters dialog over the bound engine's set.
    virtual void EditParameters() = 0;

protected:
    ~CNavBarOwner() = default;
};
