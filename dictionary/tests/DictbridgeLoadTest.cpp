// Dictbridge loaded by path as the host loads it: its eleven exports, and
// the trace library it binds from the plug-in folder.
#include <gtest/gtest.h>

#include <string>

#include "CRecordingDC.h"
#include "Dictbridge.h"
#include "ModuleLoader.h"
#include "TestFolder.h"
#include "Types.h"

namespace {

// Each Dictbridge export is looked up by name in the loaded module and typed as the declared
// function of the same name. An export that cannot be found stays null.
struct Exports {
    decltype(&::ChargerDico) ChargerDico = nullptr;
    decltype(&::ContexteVersNeutre) ContexteVersNeutre = nullptr;
    decltype(&::TypeDeMotEnContexte) TypeDeMotEnContexte = nullptr;
    decltype(&::EstUnVerbe) EstUnVerbe = nullptr;
    decltype(&::InitEnum) InitEnum = nullptr;
    decltype(&::GetWordFromIndex) GetWordFromIndex = nullptr;
    decltype(&::PreparerPolice) PreparerPolice = nullptr;
    decltype(&::Traduire) Traduire = nullptr;
    decltype(&::GetInfoMetafile) GetInfoMetafile = nullptr;
    decltype(&::SetBalises) SetBalises = nullptr;
    decltype(&::GetHTMLDefinition) GetHTMLDefinition = nullptr;

    explicit Exports(HMODULE m)
    {
        namespace E = DictbridgeExports;
        ChargerDico = GetProcAddressAs<decltype(ChargerDico)>(m, E::ChargerDico);
        ContexteVersNeutre = GetProcAddressAs<decltype(ContexteVersNeutre)>(m, E::ContexteVersNeutre);
        TypeDeMotEnContexte = GetProcAddressAs<decltype(TypeDeMotEnContexte)>(m, E::TypeDeMotEnContexte);
        EstUnVerbe = GetProcAddressAs<decltype(EstUnVerbe)>(m, E::EstUnVerbe);
        InitEnum = GetProcAddressAs<decltype(InitEnum)>(m, E::InitEnum);
        GetWordFromIndex = GetProcAddressAs<decltype(GetWordFromIndex)>(m, E::GetWordFromIndex);
        PreparerPolice = GetProcAddressAs<decltype(PreparerPolice)>(m, E::PreparerPolice);
        Traduire = GetProcAddressAs<decltype(Traduire)>(m, E::Traduire);
        GetInfoMetafile = GetProcAddressAs<decltype(GetInfoMetafile)>(m, E::GetInfoMetafile);
        SetBalises = GetProcAddressAs<decltype(SetBalises)>(m, E::SetBalises);
        GetHTMLDefinition = GetProcAddressAs<decltype(GetHTMLDefinition)>(m, E::GetHTMLDefinition);
    }
};

TEST(Dictbridge, LoadedByPathWithItsExportsAndTrace)
{
    // The trace library is loaded first, so its counters can be read before Dictbridge binds it.
    HMODULE trace = LoadLibrary(GetPluginPath("Trace"));
    ASSERT_NE(trace, nullptr) << "the test trace library is built beside the host";
    // The trace library's test hooks: the messages and the errors recorded so far, a reset of
    // both, and how many times it was initialised.
    auto messages = GetProcAddressAs<const char* (*)()>(trace, "TraceSampleMessages");
    auto errors = GetProcAddressAs<const char* (*)()>(trace, "TraceSampleErrors");
    auto clear = GetProcAddressAs<void (*)()>(trace, "TraceSampleClear");
    auto inits = GetProcAddressAs<int (*)()>(trace, "TraceSampleInits");
    ASSERT_TRUE(messages && errors && clear && inits);
    // Nothing has initialised the trace library before Dictbridge loads.
    EXPECT_EQ(inits(), 0);

    HMODULE module = LoadLibrary(GetPluginPath("Dictbridge"));
    ASSERT_NE(module, nullptr);
    // Loading the library built its session, which bound the trace library once.
    EXPECT_EQ(inits(), 1);
    const Exports x(module);
    const void* all[] = {reinterpret_cast<void*>(x.ChargerDico),      reinterpret_cast<void*>(x.ContexteVersNeutre),
                         reinterpret_cast<void*>(x.TypeDeMotEnContexte), reinterpret_cast<void*>(x.EstUnVerbe),
                         reinterpret_cast<void*>(x.InitEnum),         reinterpret_cast<void*>(x.GetWordFromIndex),
                         reinterpret_cast<void*>(x.PreparerPolice),   reinterpret_cast<void*>(x.Traduire),
                         reinterpret_cast<void*>(x.GetInfoMetafile),  reinterpret_cast<void*>(x.SetBalises),
                         reinterpret_cast<void*>(x.GetHTMLDefinition)};
    // All eleven exports must resolve, and the index names the one that does not.
    for (size_t i = 0; i < std::size(all); ++i) ASSERT_NE(all[i], nullptr) << "export #" << i;

    // No dictionary yet: InitEnum does not look up.
    clear();
    x.InitEnum();
    // Without a dictionary the trace shows only the first and last steps, with 2 through 11
    // skipped.
    EXPECT_STREQ(messages(), "InitEnum1\nInitEnum12\n");

    // Needs the installed FreeDict French-English index.
    ASSERT_TRUE(x.ChargerDico("/usr/share/dictd/freedict-fra-eng.index")) << "dict-freedict-fra-eng is needed";
    clear();
    x.InitEnum();
    std::string expected = "InitEnum1\nInitEnum2\n";
    for (int i = 4; i <= 12; ++i) expected += "InitEnum" + std::to_string(i) + "\n";
    EXPECT_EQ(std::string(messages()), expected);

    char buffer[64];
    // Index 1 exists once a dictionary is loaded.
    EXPECT_TRUE(x.GetWordFromIndex(1, buffer, sizeof buffer));
    CStringArray* forms = nullptr;
    CStringArray* types = nullptr;
    // A word with no entry is not a failure: the call succeeds with an empty form list.
    EXPECT_TRUE(x.ContexteVersNeutre("absentissime", forms));
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(forms->GetSize(), 0);
    // The forms pointer is reused. types receives the entry's grammatical type, with its leading
    // space.
    EXPECT_TRUE(x.TypeDeMotEnContexte("manger", forms, types));
    ASSERT_EQ(types->GetSize(), 1);
    EXPECT_EQ(std::string((*types)[0].c_str()), " v.");
    EXPECT_TRUE(x.EstUnVerbe("manger"));

    CRecordingDC dc;
    LOGFONT lf{};
    lf.lfHeight = -16;
    CFont font;
    font.CreateFontIndirect(&lf);
    // A font with lfHeight -16 is handed over before Traduire draws into the recording device
    // context at width 300.
    x.PreparerPolice(font);
    EXPECT_NE(x.Traduire("manger", dc, 300), nullptr);
    int lines = 0, lineHeight = 0;
    // Null for the first two outputs asks only for the line count and line height of the last
    // translation.
    x.GetInfoMetafile(nullptr, nullptr, &lines, &lineHeight);
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(lineHeight, 20);
    CStringArray open, close;
    open.Add("<b>");
    close.Add("</b>");
    // One opening and one closing tag. GetHTMLDefinition wraps the head word in them and separates
    // the parts with <BR>.
    EXPECT_TRUE(x.SetBalises(open, close));
    EXPECT_EQ(std::string(x.GetHTMLDefinition("manger").c_str()), "<b>manger</b><BR> /m??" "?e/ v.<BR>eat");
    // None of the calls above traced an error.
    EXPECT_STREQ(errors(), "");

    // A damaged dictionary is refused, its file and cause traced as an error
    // (the session stays refused afterwards).
    {
        TestFolder folder;
        // Offset "A" (0) and length "B" (1).
        folder.Put("d.index", "chat\tA\tB\n");
        // Flags: extra field and file name; one chunk; a name that never ends.
        const std::string head("\x1f\x8b\x08\x0c\0\0\0\0\0\0\x0c\0RA\x08\0\x01\0\x08\0\x01\0\x05\0", 24);
        // One MiB of 'n' follows the 24-byte header, so the name field passes 64 KiB long before
        // the file ends.
        folder.Put("d.dict.dz", head + std::string(1u << 20, 'n'));
        clear();
        // Cleared, so the check below sees only the code set by this refusal.
        SetLastError(0);
        EXPECT_FALSE(x.ChargerDico(folder.Win("d.index")));
        EXPECT_EQ(GetLastError(), ERROR_FILE_CORRUPT);
        // The error line names the source that traced it, then the dictzip file's full Windows
        // path, then the cause.
        EXPECT_EQ(std::string(errors()), "CDictdEngine.cpp: " + folder.Win("d.dict.dz").str() +
                                             ": gzip file name field longer than 64 KiB\n");
        // A refusal traces no plain message.
        EXPECT_STREQ(messages(), "");
    }

    // Dictbridge is freed before the trace library it bound.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(trace));
}

}  // namespace
