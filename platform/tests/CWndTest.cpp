/*
 * Checks CWnd message sending, MAKELPARAM packing, and a created window's life: WM_CREATE, parent
 * and child links, text, showing, enabling, placing, destruction and failed creation. Two test
 * windows override WindowProc. PositionWindow answers PBM_SETPOS itself, and LoggedWindow writes
 * each message into a shared log that the tests compare with strings built by Msg. Other messages
 * go on to CWnd::WindowProc, which calls the handler set with SetHandler or answers 0 when none is
 * set.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "CRect.h"
#include "CWnd.h"
#include "Process.h"

namespace {

// One message with its arguments. operator== lets whole vectors of these be compared.
struct Sent {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Sent& o) const { return message == o.message && wParam == o.wParam && lParam == o.lParam; }
};

// A window of its own procedure: answers wParam + 1 to PBM_SETPOS, leaves
// the rest to CWnd.
class PositionWindow : public CWnd {
public:
    std::vector<Sent> seen;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Every message is recorded before the answer is chosen, so seen also holds the messages
        // passed on to the base.
        seen.push_back({message, wParam, lParam});
        // This is answered here without calling the base, so a handler never sees PBM_SETPOS on
        // this window.
        if (message == PBM_SETPOS) return static_cast<LRESULT>(wParam + 1);
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

// A message sent reaches the procedure with its arguments, on the sending
// thread, before SendMessage returns, and SendMessage gives its answer: the
// owner's handler, a derived window's WindowProc, or nothing (0).
TEST(CWnd, SendMessageReachesTheProcedureAtOnce)
{
    struct Case {
        const char* name;
        bool handler;   // a handler set by the owner answering lParam
        bool derived;   // a PositionWindow
        Sent sent;
        LRESULT answer;
    };
    // The handler answers lParam: MAKELPARAM(0, 21) for the range and 0 for the position.
    // MAKELPARAM(1, 0xFFFF) comes back as 0xFFFF0001.
    const Case cases[] = {
        {"plain window, no handler", false, false, {PBM_SETRANGE, 0, MAKELPARAM(0, 21)}, 0},
        {"handler: the range", true, false, {PBM_SETRANGE, 0, MAKELPARAM(0, 21)}, MAKELPARAM(0, 21)},
        {"handler: a position", true, false, {PBM_SETPOS, 20, 0}, 0},
        {"handler: the top bit of the range", true, false, {PBM_SETRANGE, 0, MAKELPARAM(1, 0xFFFF)}, 0xFFFF0001},
        {"derived window: its own answer", false, true, {PBM_SETPOS, 7, 0}, 8},
        {"derived window: the rest to the handler", true, true, {WM_USER + 50, 3, -4}, -4},
        {"derived window without handler", false, true, {WM_USER + 50, 3, -4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Sent> handled;
        std::thread::id handledOn;
        auto handle = [&](UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            handled.push_back({message, wParam, lParam});
            handledOn = std::this_thread::get_id();
            return lParam;
        };
        PositionWindow derived;
        CWnd plain;
        // Both windows are built every time. derived stays unused in the plain cases, so its seen
        // must then be empty.
        CWnd& window = c.derived ? derived : plain;
        if (c.handler) window.SetHandler(handle);

        EXPECT_EQ(window.SendMessage(c.sent.message, c.sent.wParam, c.sent.lParam), c.answer);
        // The handler sees the message when it is set, unless the derived window answered
        // PBM_SETPOS itself.
        const bool toHandler = c.handler && !(c.derived && c.sent.message == PBM_SETPOS);
        EXPECT_EQ(handled, toHandler ? std::vector<Sent>{c.sent} : std::vector<Sent>{});
        if (toHandler) {
            EXPECT_EQ(handledOn, std::this_thread::get_id());
        }
        EXPECT_EQ(derived.seen, c.derived ? std::vector<Sent>{c.sent} : std::vector<Sent>{});
    }
}

// MAKELPARAM puts the low word first, as the progress range is sent.
TEST(CWnd, MakeLParam)
{
    struct Case { WORD low; WORD high; LPARAM want; };
    // 2016 is 0x7E0, so as the high word it gives 0x07E00000. 5 as the low word alone gives 5.
    const Case cases[] = {{0, 16, 0x00100000}, {0, 2016, 0x07E00000}, {5, 0, 5}, {0xFFFF, 0xFFFF, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ", " + std::to_string(c.high));
        EXPECT_EQ(MAKELPARAM(c.low, c.high), c.want);
    }
    // WM_USER is 1024, so these are WM_USER + 1 and WM_USER + 2.
    EXPECT_EQ(PBM_SETRANGE, 1025u);
    EXPECT_EQ(PBM_SETPOS, 1026u);
}

// A handler may send to its own window: the inner message is handled before
// the outer one returns.
TEST(CWnd, SendFromInsideTheHandler)
{
    CWnd window;
    std::vector<std::string> order;
    window.SetHandler([&](UINT message, WPARAM wParam, LPARAM) -> LRESULT {
        order.push_back("in " + std::to_string(wParam));
        // The recursion stops at wParam 2, so the order nests: the three entries first, then the
        // exits in reverse.
        if (wParam < 2) window.SendMessage(message, wParam + 1, 0);
        order.push_back("out " + std::to_string(wParam));
        return 0;
    });
    window.SendMessage(PBM_SETPOS, 0, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"in 0", "in 1", "in 2", "out 2", "out 1", "out 0"}));
}

namespace {

// A window that logs its messages as "name msg" into a shared log.
class LoggedWindow : public CWnd {
public:
    // m_log is a reference, so the vector must outlive the window.
    LoggedWindow(const char* name, std::vector<std::string>& log) : m_name(name), m_log(log) {}
    bool postNcDestroy = false;
    LRESULT createAnswer = 0;
    CREATESTRUCT created{};
    std::string createdName;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        std::string entry = m_name + " " + std::to_string(message);
        // Size and move carry their data in lParam, and show and enable carry theirs in wParam, so
        // those values are logged too.
        if (message == WM_SIZE || message == WM_MOVE) entry += " " + std::to_string(lParam);
        if (message == WM_SHOWWINDOW || message == WM_ENABLE) entry += " " + std::to_string(wParam);
        m_log.push_back(entry);
        if (message == WM_CREATE) {
            // lParam points at a CREATESTRUCT during WM_CREATE. It and its name are copied so they
            // can be read after Create returns.
            created = *reinterpret_cast<const CREATESTRUCT*>(lParam);
            createdName = created.lpszName ? created.lpszName : "";
            // A createAnswer of -1 makes creation fail, as CreationFailureAndRelease uses.
            return createAnswer;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    // Sets a flag the tests read to check that this last call came after WM_NCDESTROY.
    void PostNcDestroy() override { postNcDestroy = true; }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

std::string Msg(const char* name, UINT message, const std::string& extra = "")
{
    // Builds the same text WindowProc logs, appending extra after a space only when it is given.
    return std::string(name) + " " + std::to_string(message) + (extra.empty() ? "" : " " + extra);
}

}  // namespace

// A created window: its handle, WM_CREATE, parent and child, text, showing,
// enabling, placing, and destruction in the platform's order.
TEST(CWnd, CreatedWindowLifecycle)
{
    std::vector<std::string> log;
    LoggedWindow parent("P", log), child("C", log);
    ASSERT_TRUE(parent.CreateEx(0, "Dialog", "Caption", 0, CRect(100, 200, 400, 300), nullptr, 0));
    // Id 12 is the control id the parent later finds with GetDlgItem.
    ASSERT_TRUE(child.Create("BUTTON", "OK", WS_CHILD | WS_VISIBLE, CRect(5, 6, 15, 16), &parent, 12));
    EXPECT_EQ(log, (std::vector<std::string>{Msg("P", WM_CREATE), Msg("C", WM_CREATE)}));
    EXPECT_EQ(child.createdName, "OK");
    EXPECT_EQ(child.created.id, 12u);
    EXPECT_EQ(child.created.hwndParent, parent.m_hWnd);
    EXPECT_NE(parent.GetSafeHwnd(), nullptr);
    EXPECT_EQ(CWnd::FromHandle(child.m_hWnd), &child);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(parent.GetParent(), nullptr);
    EXPECT_EQ(parent.GetDlgItem(12), &child);
    EXPECT_EQ(parent.GetDlgItem(13), nullptr);
    EXPECT_EQ(child.GetDlgCtrlID(), 12);
    EXPECT_TRUE(IsChild(parent.m_hWnd, child.m_hWnd));
    EXPECT_FALSE(IsChild(child.m_hWnd, parent.m_hWnd));
    EXPECT_EQ(GetWindowThreadProcessId(child.m_hWnd, nullptr), GetCurrentThreadId());
    CString text;
    parent.GetWindowText(text);
    EXPECT_EQ(text, CString("Caption"));
    parent.SetWindowText("Rerorovid : x");
    parent.GetWindowText(text);
    EXPECT_EQ(text, CString("Rerorovid : x"));
    EXPECT_EQ(parent.GetWindowTextLength(), 13);

    struct Step {
        const char* name;
        std::function<LONG_PTR()> call;
        LONG_PTR answer;
        std::vector<std::string> messages;
    };
    RECT rect{};
    // Each step clears the log, then checks the call's answer and exactly the messages it caused.
    // ShowWindow answers whether the window was visible before, and EnableWindow answers whether
    // it was disabled before. The resize keeps 100,200, so it sends only WM_SIZE, and a show or
    // place that changes nothing sends no message.
    const Step steps[] = {
        {"a visible child of a hidden parent is not visible", [&] { return LONG_PTR(child.IsWindowVisible()); },
         FALSE, {}},
        {"show the parent", [&] { return LONG_PTR(parent.ShowWindow(SW_SHOW)); }, FALSE,
         {Msg("P", WM_SHOWWINDOW, "1")}},
        {"shown again: no message", [&] { return LONG_PTR(parent.ShowWindow(SW_SHOWNORMAL)); }, TRUE, {}},
        {"now the child is visible", [&] { return LONG_PTR(child.IsWindowVisible()); }, TRUE, {}},
        {"disable", [&] { return LONG_PTR(child.EnableWindow(FALSE)); }, FALSE, {Msg("C", WM_ENABLE, "0")}},
        {"disabled", [&] { return LONG_PTR(child.IsWindowEnabled()); }, FALSE, {}},
        {"enable: it was disabled", [&] { return LONG_PTR(child.EnableWindow(TRUE)); }, TRUE,
         {Msg("C", WM_ENABLE, "1")}},
        {"resize the parent", [&] { return LONG_PTR((parent.MoveWindow(100, 200, 320, 90), 1)); }, 1,
         {Msg("P", WM_SIZE, std::to_string(MAKELPARAM(320, 90)))}},
        {"move it", [&] { return LONG_PTR((parent.MoveWindow(10, 20, 320, 90), 1)); }, 1,
         {Msg("P", WM_MOVE, std::to_string(MAKELPARAM(10, 20)))}},
        {"the same place: no message", [&] { return LONG_PTR((parent.MoveWindow(10, 20, 320, 90), 1)); }, 1, {}},
        {"the child on the screen", [&] {
             // The child's 5,6 to 15,16 inside the parent, now at 10,20, lands at 15,26 to 25,36
             // on the screen.
             child.GetWindowRect(&rect);
             return LONG_PTR(rect == RECT{15, 26, 25, 36});
         }, 1, {}},
        {"the parent's client area", [&] {
             // The client area equals the full 320 by 90 of the window.
             parent.GetClientRect(&rect);
             return LONG_PTR(rect == RECT{0, 0, 320, 90});
         }, 1, {}},
        {"hide the child", [&] { return LONG_PTR(child.ShowWindow(SW_HIDE)); }, TRUE, {Msg("C", WM_SHOWWINDOW, "0")}},
    };
    for (const Step& s : steps) {
        log.clear();
        EXPECT_EQ(s.call(), s.answer) << s.name;
        EXPECT_EQ(log, s.messages) << s.name;
    }

    // Destruction: the parent's WM_DESTROY, the child's two, the parent's WM_NCDESTROY.
    const HWND parentHandle = parent.m_hWnd, childHandle = child.m_hWnd;
    // The handles were saved first because destruction sets m_hWnd to null.
    log.clear();
    EXPECT_TRUE(parent.DestroyWindow());
    EXPECT_EQ(log, (std::vector<std::string>{Msg("P", WM_DESTROY), Msg("C", WM_DESTROY), Msg("C", WM_NCDESTROY),
                                             Msg("P", WM_NCDESTROY)}));
    EXPECT_EQ(parent.m_hWnd, nullptr);
    EXPECT_EQ(child.m_hWnd, nullptr);
    // PostNcDestroy ran for both windows.
    EXPECT_TRUE(parent.postNcDestroy && child.postNcDestroy);
    EXPECT_FALSE(IsWindow(parentHandle) || IsWindow(childHandle));
    // A destroyed window can be neither destroyed again nor posted to.
    EXPECT_FALSE(parent.DestroyWindow());
    EXPECT_FALSE(parent.PostMessage(WM_USER));
}

// WM_CREATE answering -1 fails creation; a window going away with its object
// frees its handle; the main window is found by its handle; WM_CLOSE left to
// the default destroys.
TEST(CWnd, CreationFailureAndRelease)
{
    std::vector<std::string> log;
    {
        LoggedWindow refused("R", log);
        refused.createAnswer = -1;
        // A WM_CREATE answer of -1 still brings WM_DESTROY and WM_NCDESTROY before CreateEx
        // returns false.
        EXPECT_FALSE(refused.CreateEx(0, nullptr, "", 0, CRect(), nullptr, 0));
        EXPECT_EQ(refused.m_hWnd, nullptr);
        EXPECT_EQ(log, (std::vector<std::string>{Msg("R", WM_CREATE), Msg("R", WM_DESTROY), Msg("R", WM_NCDESTROY)}));
    }
    HWND handle = nullptr;
    {
        CWnd window;
        ASSERT_TRUE(window.CreateEx(0, nullptr, "main", 0, CRect(), nullptr, 0));
        // A second CreateEx on a window that already has a handle fails.
        EXPECT_FALSE(window.CreateEx(0, nullptr, "again", 0, CRect(), nullptr, 0));
        handle = window.m_hWnd;
        AfxSetMainWnd(&window);
        EXPECT_EQ(AfxGetMainWnd(), &window);
    }
    // Leaving the block destroyed the object, which freed the handle and stopped it being the main
    // window.
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
    // This is set to null again so later tests start without a main window.
    AfxSetMainWnd(nullptr);

    // Made on a thread, gone with it; its object, freed elsewhere, sends nothing.
    auto other = std::make_unique<LoggedWindow>("O", log);
    // The window ends with the thread that made it, so after join its handle is no longer a
    // window.
    std::thread([&] { ASSERT_TRUE(other->CreateEx(0, nullptr, "", 0, CRect(), nullptr, 0)); }).join();
    EXPECT_FALSE(IsWindow(other->m_hWnd));
    log.clear();
    // Deleting the object afterwards sends nothing, since its window is already gone.
    other.reset();
    EXPECT_EQ(log, std::vector<std::string>{});

    LoggedWindow closed("X", log);
    ASSERT_TRUE(closed.CreateEx(0, nullptr, "", 0, CRect(), nullptr, 0));
    log.clear();
    // Left to CWnd::WindowProc, WM_CLOSE destroys the window, so WM_DESTROY and WM_NCDESTROY
    // follow within this call.
    closed.SendMessage(WM_CLOSE);
    EXPECT_EQ(closed.m_hWnd, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{Msg("X", WM_CLOSE), Msg("X", WM_DESTROY), Msg("X", WM_NCDESTROY)}));
}
