// The plug-in frame, through a plug-in loaded by path.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "CGrammaticalCorrector.h"
#include "CxCriticalException.h"
#include "DynamicExports.h"
#include "GrammarTestSupport.h"
#include "ModuleLoader.h"

namespace {

// Owns one loaded plug-in and its factory. Failures are only expectations, so a test goes on and
// checks create itself.
struct SPlugin {
    explicit SPlugin(const char* path) : module(LoadLibrary(path))
    {
        EXPECT_NE(module, nullptr) << path;
        create = GetProcAddressAs<NewGrammaticalCorrectorFunction>(module, kNewGrammaticalCorrectorName);
        EXPECT_NE(create, nullptr);
    }
    ~SPlugin() { Unload(); }
    // Frees the library at most once. The handle is reset, so the destructor after an explicit
    // Unload does nothing.
    void Unload()
    {
        if (module) {
            EXPECT_TRUE(FreeLibrary(module));
        }
        module = nullptr;
    }
    HMODULE module;
    NewGrammaticalCorrectorFunction create = nullptr;
};

}  // namespace

TEST(GrammarPlugin, UnloadDeletesEveryCorrector)
{
    GrammarTestSupport::ClearEvents();
    GrammarTestSupport::SetScript("");
    SPlugin plugin(GRAMMAR_COUNTING_PLUGIN);
    ASSERT_NE(plugin.create, nullptr);
    struct Case {
        const char* code;
        bool made;
    };
    // The code must be "CNT" in any case: "cnt" and "Cnt" make correctors, while "CNTX" and "" do
    // not.
    const Case cases[] = {{"cnt", true}, {"XYZ", false}, {"CNT", true}, {"", false}, {"Cnt", true}, {"CNTX", false}};
    std::vector<CGrammaticalCorrector*> made;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        CGrammaticalCorrector* c = plugin.create(k.code);
        EXPECT_EQ(c != nullptr, k.made);
        if (c) made.push_back(c);
    }
    EXPECT_EQ(plugin.create(nullptr), nullptr);
    ASSERT_EQ(made.size(), 3u);
    EXPECT_NE(made[0], made[1]);
    plugin.Unload();
    // Constructions are numbered 1 to 3 in call order. "unloading" comes first at unload, then
    // every corrector is destroyed in creation order, with no delete in the test.
    EXPECT_EQ(GrammarTestSupport::Events(), (std::vector<std::string>{"constructed 1", "constructed 2", "constructed 3", "unloading",
                                                                      "destroyed 1", "destroyed 2", "destroyed 3"}));
}

TEST(GrammarPlugin, UnloadWaitsForAThreadedCheck)
{
    GrammarTestSupport::ClearEvents();
    // The "gate" script makes Analyse wait at the gate. The gate is closed first so the worker
    // blocks there.
    GrammarTestSupport::SetScript("gate");
    GrammarTestSupport::CloseGate();
    SPlugin plugin(GRAMMAR_COUNTING_PLUGIN);
    CGrammaticalCorrector* c = plugin.create("CNT");
    ASSERT_NE(c, nullptr);
    static int window;
    // The window handle is just the address of a static int and is never used as a window here.
    // The test does not wait for a completion message.
    ASSERT_TRUE(c->Check("Some text.", reinterpret_cast<HWND>(&window), 0x500));
    // Makes sure the worker is already blocked in Analyse before unloading starts.
    GrammarTestSupport::WaitUntilSomeoneAtGate();
    // The unload opens the gate as it begins, then waits for the analysis.
    plugin.Unload();
    // Clears the script so later loads of the plug-in do not stop at the gate.
    GrammarTestSupport::SetScript("");
    // "analysed 1" after "unloading" shows the analysis stayed blocked until unload began.
    // "destroyed 1" last shows that destruction waited for it.
    EXPECT_EQ(GrammarTestSupport::Events(), (std::vector<std::string>{"constructed 1", "unloading", "analysed 1", "destroyed 1"}));
}

TEST(GrammarPlugin, OneDynamicExport)
{
    // The factory must be the only symbol the plug-in exports.
    EXPECT_EQ(DynamicExports(GRAMMAR_COUNTING_PLUGIN), std::vector<std::string>{"NewGrammaticalCorrector"});
}

TEST(GrammarPlugin, ExceptionDescriptions)
{
    struct Case {
        unsigned code;
        const char* text;
    };
    const Case cases[] = {
        {0xC00000FDu, "The thread used up its stack."},
        {0x80000003u, "A breakpoint was encountered."},
        {0xC0000094u, "The thread tried to divide an integer value by an integer divisor of zero."},
        {5u, "Unknown Exception code 5."},
        {0xE06D7363u, "Unknown Exception code -529697949."},
        {0u, "Unknown Exception code 0."},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        // Unknown codes are described as signed 32-bit numbers: 0xE06D7363 is 3765269347 unsigned,
        // and minus 2^32 that gives -529697949.
        const CxCriticalException e(k.code);
        EXPECT_EQ(e.GetCode(), k.code);
        EXPECT_STREQ(e.GetDescription(), k.text);
    }
}
