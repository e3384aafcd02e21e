/*
 * Runs work on the thread owning GLib's default main context: inline when the caller owns it, else
 * queued there while the caller blocks until it finishes.
 */
#include "GtkThread.h"

#include <glib.h>

#include <condition_variable>
#include <mutex>

void RunOnGtkThread(const std::function<void()>& work)
{
    GMainContext* context = g_main_context_default();
    if (g_main_context_is_owner(context)) {
        work();
        return;
    }
    // Kept on the caller's stack, which outlives the callback because the caller waits for
    // finished.
    struct Call {
        const std::function<void()>* work;
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
    } call;
    call.work = &work;
    g_main_context_invoke(
        context,
        [](gpointer data) -> gboolean {
            Call* c = static_cast<Call*>(data);
            (*c->work)();
            std::lock_guard<std::mutex> hold(c->lock);
            c->finished = true;
            c->done.notify_all();
            return G_SOURCE_REMOVE;
        },
        &call);
    std::unique_lock<std::mutex> hold(call.lock);
    call.done.wait(hold, [&] { return call.finished; });
}
