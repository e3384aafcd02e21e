/*
 * Checks that GetSystemMetrics(SM_CXSCREEN) takes the width from VELMORA_SCREEN_WIDTH only when it
 * is a positive number that fits, and answers 1024 otherwise, while other indexes keep their fixed
 * answers. ScreenWidthSetting changes the variable for one case and puts back the earlier value,
 * or its absence, when destroyed.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SystemMetrics.h"

namespace {

// Sets or removes VELMORA_SCREEN_WIDTH for one case and puts it back.
class ScreenWidthSetting {
public:
    explicit ScreenWidthSetting(const char* value)
    {
        // m_HadOld tells a variable that was unset from one that was set empty, so the destructor
        // restores the right one.
        if (const char* old = std::getenv("VELMORA_SCREEN_WIDTH")) m_Old = old, m_HadOld = true;
        if (value)
            setenv("VELMORA_SCREEN_WIDTH", value, 1);
        else
            unsetenv("VELMORA_SCREEN_WIDTH");
    }
    ~ScreenWidthSetting()
    {
        if (m_HadOld)
            setenv("VELMORA_SCREEN_WIDTH", m_Old.c_str(), 1);
        else
            unsetenv("VELMORA_SCREEN_WIDTH");
    }

private:
    std::string m_Old;
    bool m_HadOld = false;
};

TEST(SystemMetrics, ScreenWidthFromTheSetting)
{
    struct Case {
        const char* name;
        const char* setting;  // null: unset
        int index;
        int expected;
    } cases[] = {
        {"unset", nullptr, SM_CXSCREEN, 1024},
        {"set", "800", SM_CXSCREEN, 800},
        {"empty", "", SM_CXSCREEN, 1024},
        {"not a number", "wide", SM_CXSCREEN, 1024},
        {"zero", "0", SM_CXSCREEN, 1024},
        {"negative", "-800", SM_CXSCREEN, 1024},
        {"too long", "99999999999", SM_CXSCREEN, 1024},
        {"other index", "800", 1, 0},
        {"vertical scroll bar", "800", SM_CXVSCROLL, 17},
    };
    for (const Case& c : cases) {
        // Built inside the loop, so each case's setting is undone before the next case starts.
        ScreenWidthSetting setting(c.setting);
        EXPECT_EQ(GetSystemMetrics(c.index), c.expected) << c.name;
    }
}

}  // namespace
