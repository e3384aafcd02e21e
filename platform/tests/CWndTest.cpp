#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "CWnd.h"

namespace {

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
        seen.push_back({message, wParam, lParam});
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
        CWnd& window = c.derived ? derived : plain;
        if (c.handler) window.SetHandler(handle);

        EXPECT_EQ(window.SendMessage(c.sent.message, c.sent.wParam, c.sent.lParam), c.answer);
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
    const Case cases[] = {{0, 16, 0x00100000}, {0, 2016, 0x07E00000}, {5, 0, 5}, {0xFFFF, 0xFFFF, 0xFFFFFFFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ", " + std::to_string(c.high));
        EXPECT_EQ(MAKELPARAM(c.low, c.high), c.want);
    }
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
        if (wParam < 2) window.SendMessage(message, wParam + 1, 0);
        order.push_back("out " + std::to_string(wParam));
        return 0;
    });
    window.SendMessage(PBM_SETPOS, 0, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"in 0", "in 1", "in 2", "out 2", "out 1", "out 0"}));
}
