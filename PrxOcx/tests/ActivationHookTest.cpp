// The window hook chain and the page's watch of the application's activation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CActivateHook.h"
#include "CPRXOCXCtrl.h"
#include "CPrxOcxDlg.h"
#include "PageTestSupport.h"

namespace {

// NamedHook and OwnProc each append "name:message" here, in the order the chain calls them. Seen()
// drains it.
std::vector<std::string> g_seen;  // what reached the windows' own procedure

LRESULT OwnProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_seen.push_back("own:" + std::to_string(message));
    return DefWindowProc(window, message, wParam, lParam);
}

HWND MakeWindow()
{
    // The static lambda registers the window class once per process, and every later MakeWindow
    // reuses it. If registration ever fails, each call reports it through the EXPECT.
    static const bool registered = [] {
        WNDCLASS c{};
        c.lpfnWndProc = OwnProc;
        c.lpszClassName = "PrxHookTestWindow";
        return RegisterClass(&c) != 0;
    }();
    EXPECT_TRUE(registered);
    return CreateWindowEx(0, "PrxHookTestWindow", "host", 0, 0, 0, 100, 100, nullptr, 0, nullptr);
}

// Records its name, then hands the message to CHookWnd::WindowProc. The cases below show that this
// passes it down the chain and finally to the window's own procedure.
class NamedHook : public CHookWnd {
public:
    explicit NamedHook(std::string name) : m_name(std::move(name)) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        g_seen.push_back(m_name + ":" + std::to_string(message));
        return CHookWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::string m_name;
};

// Joins the recorded entries with ';' and clears them, so each comparison sees only the messages
// since the previous call.
std::string Seen()
{
    std::string out;
    for (const auto& s : g_seen) out += s + ";";
    g_seen.clear();
    return out;
}

// WM_USER is 1024, so this message is 1031, the number in the expected strings below.
constexpr UINT kTest = WM_USER + 7;

}  // namespace

TEST(HookWnd, ChainsOnOneWindow)
{
    struct Case {
        const char* name;
        std::vector<int> unhook;  // hooks detached (0: first attached, 1: second) before the message
        const char* seen;
        bool propertyLeft;
    };
    // The expected order shows that the most recently attached hook sees a message first.
    // Detaching either hook leaves the other in the chain. The window property goes away, and the
    // own procedure comes back, only when no hook is left.
    const std::vector<Case> cases = {
        {"both: the last attached first, then the other, then the window", {}, "b:1031;a:1031;own:1031;", true},
        {"the first attached detached: the other still works", {0}, "b:1031;own:1031;", true},
        {"the last attached detached", {1}, "a:1031;own:1031;", true},
        {"both detached: the window's own procedure back, no property", {0, 1}, "own:1031;", false},
        {"both detached the other way round", {1, 0}, "own:1031;", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND window = MakeWindow();
        ASSERT_NE(window, nullptr);
        // The original procedure is saved so that, after every hook is gone, the window can be
        // checked to have it back.
        const LONG_PTR own = GetWindowLongPtr(window, GWLP_WNDPROC);
        NamedHook a("a"), b("b");
        a.HookWindow(window);
        b.HookWindow(window);
        NamedHook* hooks[] = {&a, &b};
        for (int i : c.unhook) hooks[i]->Unhook();
        g_seen.clear();
        SendMessage(window, kTest, 1, 2);
        EXPECT_EQ(Seen(), c.seen);
        EXPECT_EQ(GetProp(window, CHookWnd::PROPERTY) != nullptr, c.propertyLeft);
        if (!c.propertyLeft) {
            EXPECT_EQ(GetWindowLongPtr(window, GWLP_WNDPROC), own);
        }
        // Both hooks are detached again even when the case already did so. Unhook on a detached
        // hook must therefore leave the window's procedure as it is.
        a.Unhook();
        b.Unhook();
        EXPECT_EQ(GetWindowLongPtr(window, GWLP_WNDPROC), own);
        DestroyWindow(window);
    }
}

// Only DestroyWindow runs here. The window's own procedure still gets WM_NCDESTROY, hook a records
// none, and both hooks then report themselves detached without any Unhook call.
TEST(HookWnd, DestroyedWindowDetachesEveryHook)
{
    HWND window = MakeWindow();
    NamedHook a("a"), b("b");
    a.HookWindow(window);
    b.HookWindow(window);
    g_seen.clear();
    DestroyWindow(window);
    const std::string seen = Seen();
    EXPECT_NE(seen.find("own:" + std::to_string(WM_NCDESTROY) + ";"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("a:" + std::to_string(WM_NCDESTROY)), std::string::npos) << seen;
    EXPECT_FALSE(a.IsHooked());
    EXPECT_FALSE(b.IsHooked());
}

TEST(HookWnd, NoWindowAndNoOwner)
{
    // A null window leaves the hook detached, and a later Unhook must be harmless.
    NamedHook none("n");
    none.HookWindow(nullptr);
    EXPECT_FALSE(none.IsHooked());
    none.Unhook();

    // WM_ACTIVATEAPP before the owner is set: passed on untouched.
    HWND window = MakeWindow();
    CActivateHook hook;
    hook.HookWindow(window);
    g_seen.clear();
    SendMessage(window, WM_ACTIVATEAPP, 0, 42);
    EXPECT_EQ(Seen(), "own:" + std::to_string(WM_ACTIVATEAPP) + ";");
    hook.Unhook();
    DestroyWindow(window);
}

// The page hooks the host's main window: WM_ACTIVATEAPP switches it.
TEST(HookWnd, PageFollowsTheApplicationsActivation)
{
    HWND main = MakeWindow();
    // GetMainWindow is overridden so that the page hooks this test window as the host's main
    // window.
    struct MainSite : CTestSite {
        HWND main;
        HWND GetMainWindow() override { return main; }
    } site;
    site.main = main;
    CScriptedReco reco;
    site.reco = &reco;
    CPRXOCXCtrl control;
    control.Init(u"a.swf", false);
    control.CreateControlWindow(site, RECT{0, 0, 100, 100});
    CPrxOcxDlg& page = control.GetPage();
    ASSERT_TRUE(page.GetActivateHook().IsHooked());
    reco.calls.clear();
    // The movie's call count is taken here so that SetsFrom compares only the variable sets made
    // after the hook is installed.
    const size_t first = site.movie->calls.size();

    struct Step {
        WPARAM active;
        const char* command;
    };
    // Two deactivations and then an activation, each followed by the movie sending
    // "reco.reconnaissance". The expected recognizer calls show that the same command gives
    // FermerMoteur while the application is inactive and Reconnaissance once it is active. Each
    // message also sets _root.WM_ACTIVATEAPP.state in the movie.
    const std::vector<Step> steps = {{0, "reco.reconnaissance"}, {0, "reco.reconnaissance"}, {1, "reco.reconnaissance"}};
    g_seen.clear();
    for (const Step& s : steps) {
        SendMessage(main, WM_ACTIVATEAPP, s.active, 7);
        site.movie->Send(s.command, "");
    }
    EXPECT_EQ(reco.Calls(), "FermerMoteur;FermerMoteur;Reconnaissance;");
    EXPECT_EQ(site.movie->SetsFrom(first),
              "_root.WM_ACTIVATEAPP.state=inactive;_root.WM_ACTIVATEAPP.state=inactive;_root.WM_ACTIVATEAPP.state=active;");
    // The host's window still gets every one.
    EXPECT_EQ(Seen(), "own:28;own:28;own:28;");
    // Destroying the control window must detach the page's hook and remove the property from the
    // host's window, which stays alive.
    control.DestroyControlWindow();
    EXPECT_FALSE(page.GetActivateHook().IsHooked());
    EXPECT_EQ(GetProp(main, CHookWnd::PROPERTY), nullptr);
    DestroyWindow(main);
}
