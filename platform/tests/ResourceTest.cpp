/*
 * Tests the resource look-up of Resource.h. Blocks registered under a module, type and name are
 * found by FindResourceA and read through LoadResource, LockResource and SizeofResource. A
 * registration ends when a ResourceRegistration leaves scope or when UnregisterResources is called
 * for its module.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Resource.h"

namespace {

const unsigned char kLogo[] = {1, 2, 3, 4, 5};
const unsigned char kText[] = {'a', 'b'};
const unsigned char kOther[] = {9};

// The bytes a look-up finds, or "missing" with the last error.
std::string Lookup(HMODULE module, LPCSTR name, LPCSTR type)
{
    HRSRC found = FindResourceA(module, name, type);
    if (!found) return "missing " + std::to_string(GetLastError());
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const unsigned char*>(LockResource(loaded));
    std::string out;
    // Each byte is written in decimal followed by a space, so {1, 2} gives "1 2 " and an empty
    // block gives an empty string.
    for (DWORD i = 0; i < SizeofResource(module, found); ++i) out += std::to_string(bytes[i]) + " ";
    return out;
}

}  // namespace

TEST(Resource, RegisteredBlocksAreFoundByModuleTypeAndName)
{
    // A nonnull handle value, so registrations under it are kept apart from those under nullptr.
    auto* plugin = reinterpret_cast<HMODULE>(std::uintptr_t(0x1000));
    const ResourceRegistration logo(nullptr, RT_RCDATA, "Logo", kLogo, sizeof kLogo);
    const ResourceRegistration byId(nullptr, RT_RCDATA, MAKEINTRESOURCE(101), kText, sizeof kText);
    const ResourceRegistration typed(nullptr, "PICT", "Logo", kOther, sizeof kOther);
    const ResourceRegistration ofPlugin(plugin, RT_RCDATA, "Logo", kOther, sizeof kOther);

    struct Case {
        const char* what;
        HMODULE module;
        LPCSTR name;
        LPCSTR type;
        std::string expected;
    };
    // The two missing codes differ. An unknown name under a known type and module gives 1814. An
    // unknown type, or a module with no registrations, gives 1813. The text "101" does not match
    // the id 101.
    const Case cases[] = {
        {"text name", nullptr, "Logo", RT_RCDATA, "1 2 3 4 5 "},
        {"name ignores case", nullptr, "LOGO", RT_RCDATA, "1 2 3 4 5 "},
        {"16-bit id", nullptr, MAKEINTRESOURCE(101), RT_RCDATA, "97 98 "},
        {"text type", nullptr, "Logo", "pict", "9 "},
        {"the module's own", plugin, "Logo", RT_RCDATA, "9 "},
        {"id as text is another name", nullptr, "101", RT_RCDATA, "missing 1814"},
        {"missing name", nullptr, "Nope", RT_RCDATA, "missing 1814"},
        {"missing type", nullptr, "Logo", MAKEINTRESOURCE(3), "missing 1813"},
        {"other module", reinterpret_cast<HMODULE>(std::uintptr_t(0x2000)), "Logo", RT_RCDATA, "missing 1813"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Lookup(c.module, c.name, c.type), c.expected);
    }
}

TEST(Resource, RegistrationsEnd)
{
    auto* plugin = reinterpret_cast<HMODULE>(std::uintptr_t(0x3000));
    {
        const ResourceRegistration scoped(nullptr, "SCOPE", "Scoped", kLogo, sizeof kLogo);
        EXPECT_EQ(Lookup(nullptr, "Scoped", "SCOPE"), "1 2 3 4 5 ");
    }
    // Leaving the scope removes the only SCOPE registration, so the type itself is then unknown.
    EXPECT_EQ(Lookup(nullptr, "Scoped", "SCOPE"), "missing 1813");

    ASSERT_TRUE(RegisterResource(plugin, RT_RCDATA, "A", kLogo, 2));
    ASSERT_TRUE(RegisterResource(plugin, RT_RCDATA, "A", kText, 2));  // replaces
    EXPECT_EQ(Lookup(plugin, "A", RT_RCDATA), "97 98 ");
    UnregisterResources(plugin);
    EXPECT_EQ(Lookup(plugin, "A", RT_RCDATA), "missing 1813");

    // A null type or null data is refused.
    EXPECT_FALSE(RegisterResource(plugin, nullptr, "A", kLogo, 1));
    EXPECT_FALSE(RegisterResource(plugin, RT_RCDATA, "A", nullptr, 1));
    EXPECT_EQ(SizeofResource(nullptr, nullptr), 0u);
    EXPECT_EQ(LoadResource(nullptr, nullptr), nullptr);
}
