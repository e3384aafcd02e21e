// What the mail clients ask of their thread: a synchronous progress message
// to the client window, and suspending itself at a check point until another
// thread resumes it.
#pragma once

#include "Types.h"

class CWnd;

// SendMessage of message (code, value) to the window; its answer is not used.
void NotifyMailWindow(CWnd* window, UINT message, int code, LPARAM value);
// The calling thread stops until another thread resumes it.
void SuspendMailThread();
