/*
 * Sends a progress message synchronously to a window, when one is given.
 */
#include "MailThread.h"

#include "CWnd.h"

void NotifyMailWindow(CWnd* window, UINT message, int code, LPARAM value)
{
    if (window) (void)window->SendMessage(message, static_cast<WPARAM>(code), value);
}

void SuspendMailThread() {}
