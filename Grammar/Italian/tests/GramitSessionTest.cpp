#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "GramitOptions.h"
#include "GramitSession.h"
#include "GramitTestSupport.h"
#include "TestFolder.h"

namespace {

struct OpenedSession {
    WORD number = 0xFFFF;
    WORD result = 0xFFFF;
    char names[kGramitNameBufferSize];
    GramitSessionOptions options{{0, 0}, names};
    explicit OpenedSession(WORD first = 0, WORD second = 0)
    {
        std::memset(names, '#', sizeof names);
        options.options[0] = first;
        options.options[1] = second;
        const BYTE characters[3] = {0, 0, 0};
        result = GramitOpenSession(&number, characters, &options, nullptr);
    }
};

}  // namespace

TEST(GramitSession, OpenAndClose)
{
    GramitResetEngine();
    const int blocksBefore = g_nLiveBlocks;
    {
        OpenedSession first(9, 7);
        ASSERT_EQ(first.result, 0);
        EXPECT_EQ(first.number, 0);
        EXPECT_EQ(first.options.options[0], 6) << "capped";
        EXPECT_EQ(first.options.options[1], 3) << "capped";
        // The nine names, each ended by a NUL, and nothing else written.
        const std::string expected = std::string("Relazione") + '\0' + "Generico" + '\0' + "Tecnico" + '\0' +
                                     "Commerciale" + '\0' + "Giornalistico" + '\0' + "Pubblicitario" + '\0' +
                                     "Personalizzato 1" + '\0' + "Personalizzato 2" + '\0' + "Personalizzato 3" + '\0';
        EXPECT_EQ(std::string(first.names, expected.size()), expected);
        EXPECT_EQ(first.names[expected.size()], '#');
        EXPECT_NE(g_pWorkBuffer, nullptr);
        // As an opened container sets them.
        g_pWords = g_pWorkBuffer + kGramitWordsOffset;
        g_pAnalyses = g_pWorkBuffer + kGramitAnalysesOffset;
        g_pTokens = g_pWorkBuffer + kGramitTokensOffset;
        EXPECT_NE(g_szErrorText, nullptr);
        EXPECT_NE(g_szCorrectionText, nullptr);
        EXPECT_EQ(std::string(g_strSessionFolder.Right(1)), "\\");

        // A second open is refused and the first session stays usable.
        OpenedSession second(2, 1);
        EXPECT_EQ(second.result, 9);
        EXPECT_EQ(second.options.options[0], 2) << "left alone";
        EXPECT_EQ(second.names[0], '#');
        EXPECT_NE(GramitLockSession(first.number), nullptr);
        GramitUnlockSession(first.number);
        EXPECT_EQ(GramitLockSession(1), nullptr);
        EXPECT_EQ(GramitCloseSession(first.number, nullptr), 0);
    }
    EXPECT_EQ(g_nLiveBlocks, blocksBefore) << "close releases every block";
    EXPECT_EQ(g_bSessionOpen, 0);
    // Nothing points into the freed work buffer (a later container opening
    // without a session wrote through g_pWords).
    EXPECT_EQ(g_pWords, nullptr);
    EXPECT_EQ(g_pAnalyses, nullptr);
    EXPECT_EQ(g_pTokens, nullptr);
    EXPECT_EQ(GramitLockSession(0), nullptr);

    // Options 2 and 1 stay; open, close, open gives the same number.
    OpenedSession again(2, 1);
    ASSERT_EQ(again.result, 0);
    EXPECT_EQ(again.number, 0);
    EXPECT_EQ(again.options.options[0], 2);
    EXPECT_EQ(again.options.options[1], 1);
    EXPECT_EQ(GramitCloseSession(again.number, nullptr), 0);
}

// A failed open gives its entry of the ten-entry session table back and
// keeps no block: ten failures in a row, then an open that succeeds with
// number 0. (Before, each failure kept its entry and the eleventh open wrote
// past the table.)
TEST(GramitSession, FailedOpensGiveTheirEntryBack)
{
    GramitResetEngine();
    const int blocksBefore = g_nLiveBlocks;
    // The allocations of an open: the session block, four phrase buffers,
    // the work buffer.
    for (int allocation = 1; allocation <= 6; ++allocation) {
        for (int i = 0; i < 10; ++i) {
            GramitFailAllocation(allocation);
            OpenedSession failed;
            EXPECT_EQ(failed.result, 6) << "allocation " << allocation;
            EXPECT_EQ(failed.number, 0xFFFF) << "allocation " << allocation;
            EXPECT_EQ(g_nSessionCount, 0) << "allocation " << allocation;
            EXPECT_EQ(g_bSessionOpen, 0) << "allocation " << allocation;
            EXPECT_EQ(g_nLiveBlocks, blocksBefore) << "allocation " << allocation;
        }
    }
    GramitFailAllocation(0);
    OpenedSession good;
    EXPECT_EQ(good.result, 0);
    EXPECT_EQ(good.number, 0);
    GramitCloseSession(good.number, nullptr);
    EXPECT_EQ(g_nLiveBlocks, blocksBefore);
}

// The folder the session records is the current one whole, however long.
TEST(GramitSession, CurrentFolderKeptWhole)
{
    GramitResetEngine();
    TestFolder t;
    const std::string deep = "a-folder-name-long-enough-to-pass-fifty-five-characters/and-another-one";
    t.MakeFolder(deep);
    const std::string before = std::filesystem::current_path().string();
    std::filesystem::current_path(t.Linux(deep));
    OpenedSession s;
    std::filesystem::current_path(before);
    ASSERT_EQ(s.result, 0);
    EXPECT_EQ(std::string(g_strSessionFolder), t.Win("a-folder-name-long-enough-to-pass-fifty-five-characters\\"
                                                     "and-another-one").str() +
                                                   "\\");
    GramitCloseSession(s.number, nullptr);
}
