#include "MailThread.h"

#include "CWnd.h"
#include "Synchronization.h"

void NotifyMailWindow(CWnd* window, UINT message, int code, LPARAM value)
{
    // On the window's own thread; from another thread the caller waits for it.
    if (window) (void)window->SendMessage(message, static_cast<WPARAM>(code), value);
}

void SuspendMailThread()
{
    // A thread the platform did not make cannot be resumed: it goes on.
    (void)::SuspendThread(::GetCurrentThread());
}
