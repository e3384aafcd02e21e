/*
 * Binds the trace plug-in once per process under one mutex and keeps its four entry points in a
 * function-local static. GetTraceMessage reads the message pointer under the same lock, so it
 * answers null until a bind has fully succeeded.
 */
#include "BindTrace.h"

#include "ModuleLoader.h"
#include "ThreadSafety.h"

namespace {

struct TraceBinding {
    Mutex lock;
    HMODULE module GUARDED_BY(lock) = nullptr;
    TraceInitProc init GUARDED_BY(lock) = nullptr;
    TraceCloseProc close GUARDED_BY(lock) = nullptr;
    TraceMessageProc message GUARDED_BY(lock) = nullptr;
    TraceShowTraceListProc showTraceList GUARDED_BY(lock) = nullptr;
};

// Guarded by its lock; the trace library itself stays loaded until the process ends.
TraceBinding& Binding()
{
    static TraceBinding binding;
    return binding;
}

}  // namespace

void BindTrace(int argument)
{
    TraceBinding& b = Binding();
    MutexLock guard(b.lock);
    if (b.module) return;
    HMODULE module = LoadLibrary(GetPluginPath("Trace"));
    if (!module) return;
    auto init = GetProcAddressAs<TraceInitProc>(module, "TraceInit");
    auto close = GetProcAddressAs<TraceCloseProc>(module, "TraceClose");
    auto message = GetProcAddressAs<TraceMessageProc>(module, "TraceMessage");
    auto show = GetProcAddressAs<TraceShowTraceListProc>(module, "TraceShowTraceList");
    // Without all four entry points nothing is stored, so the module stays unbound and a later
    // call tries again.
    if (!init || !close || !message || !show) {
        FreeLibrary(module);
        return;
    }
    // TraceInit runs while the lock is held and before the pointers are published.
    init(0, argument);
    b.module = module;
    b.init = init;
    b.close = close;
    b.message = message;
    b.showTraceList = show;
}

TraceMessageProc GetTraceMessage()
{
    TraceBinding& b = Binding();
    MutexLock guard(b.lock);
    return b.message;
}
