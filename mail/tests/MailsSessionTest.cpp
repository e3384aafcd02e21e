/*
 * Tests the per-thread session registry. MTAddNew registers a session for the calling thread,
 * FindSession looks it up, MailsJoinSession lets a second thread share an existing session,
 * MTRemove drops the calling thread's entry and returns a count, and FreeAllSessions clears
 * whatever is left. The error-code, error-text and percent exports read the calling thread's
 * session and give 0 or "" when it has none. Every test ends with the registry empty, so the next
 * one starts from a count of zero.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MailTestSupport.h"
#include "MailsSession.h"
#include "ModuleLoader.h"
#include "Postbridge.h"
#include "Synchronization.h"

namespace {

// Runs work on a new thread and waits for it.
void OnNewThread(const std::function<void()>& work) { std::thread(work).join(); }

}  // namespace

// A second MTAddNew on the same thread keeps the same session and leaves its count at 1, so one
// MTRemove drops it. MTRemove returns how many entries remain: 2 when two other threads hold
// sessions, whether or not this thread had one.
TEST(MailsSession, AddAndRemove)
{
    MailSandbox box;
    struct Case { const char* name; int adds; int removes; int otherSessions; bool remains; int lastCount; };
    const Case cases[] = {
        {"one add, one remove", 1, 1, 0, false, 0},
        {"two adds, one remove: the count was never raised", 2, 1, 0, false, 0},
        {"no session: the map's size", 0, 1, 2, false, 2},
        {"a session beside others", 1, 1, 2, false, 2},
        {"no remove", 1, 0, 1, true, -1},
    };
    for (const Case& c : cases) {
        std::vector<std::thread> others;
        // The ready counter makes sure the other sessions exist before the measured thread counts
        // them.
        std::atomic<int> ready{0};
        std::atomic<bool> done{false};
        for (int i = 0; i < c.otherSessions; ++i)
            others.emplace_back([&] {
                MTAddNew(nullptr);
                ++ready;
                while (!done) std::this_thread::yield();
                MTRemove();
            });
        while (ready < c.otherSessions) std::this_thread::yield();
        MailsSession* first = nullptr;
        bool remains = false;
        // It stays at -1 when no remove runs, as the "no remove" case expects.
        int lastCount = -1;
        OnNewThread([&] {
            for (int i = 0; i < c.adds; ++i) {
                MTAddNew(nullptr);
                if (!first) first = FindSession();
                EXPECT_EQ(FindSession(), first) << c.name;
            }
            if (first) {
                EXPECT_EQ(first->m_RefCount, 1u) << c.name;
            }
            for (int i = 0; i < c.removes; ++i) lastCount = MTRemove();
            remains = FindSession() != nullptr;
        });
        EXPECT_EQ(remains, c.remains) << c.name;
        EXPECT_EQ(lastCount, c.lastCount) << c.name;
        // Set only after the checks, so the other sessions are still registered while the counts
        // are taken.
        done = true;
        for (auto& t : others) t.join();
        // This frees the session the "no remove" case left behind, whose thread has already ended.
        FreeAllSessions();
    }
}

TEST(MailsSession, WorkerJoinsUnderTheHostsMutex)
{
    MailSandbox box;
    HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
    ASSERT_NE(mutex, nullptr);
    MTAddNew(mutex);
    MailsSession* session = FindSession();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->m_Mutex, mutex);
    // A marker value that lets the worker show that it reads the caller's session, not a new one.
    session->m_LastError = 7;

    OnNewThread([&] {
        // The worker joins while holding the host's mutex, the way a host thread would hand over
        // its session.
        ASSERT_EQ(WaitForSingleObject(session->m_Mutex, INFINITE), WAIT_OBJECT_0);
        MailsJoinSession(session);
        ReleaseMutex(session->m_Mutex);
        EXPECT_EQ(FindSession(), session);
        // One session now stands under two thread ids: its reference count is 2 and the registry
        // holds 2 entries.
        EXPECT_EQ(session->m_RefCount, 2u);
        EXPECT_EQ(GetSessionCount(), 2);
        EXPECT_EQ(MailsGetLastErrorCode(), 7);  // the caller's settings
        ASSERT_EQ(WaitForSingleObject(session->m_Mutex, INFINITE), WAIT_OBJECT_0);
        // Removing the worker's entry leaves 1, the caller's, and the session stays alive for the
        // caller.
        EXPECT_EQ(MTRemove(), 1);
        ReleaseMutex(session->m_Mutex);
        EXPECT_EQ(FindSession(), nullptr);
    });
    EXPECT_EQ(FindSession(), session);
    EXPECT_EQ(session->m_RefCount, 1u);
    EXPECT_EQ(MailsGetLastErrorCode(), 7);
    // The last removal returns 0 and the lookup finds nothing.
    EXPECT_EQ(MTRemove(), 0);
    EXPECT_EQ(FindSession(), nullptr);
    // Joining a null session adds no entry.
    MailsJoinSession(nullptr);  // nothing to join
    EXPECT_EQ(GetSessionCount(), 0);
    CloseHandle(mutex);
}

TEST(MailsSession, ErrorTexts)
{
    MailSandbox box;
    struct Case { DWORD code; const char* text; };
    const Case cases[] = {
        {0, ""},
        {1, "Problem with file"},
        {2, "Memory allocation error"},
        {3, "No SMTP Parameters"},
        {4, "Unknown dllErrorCode"},
        {5, "Can not connect to SMTP server"},
        {6, "Can not connect to POP server"},
        {7, "Sending file not possible"},
        {8, "MIME cr\xE9" "ation failed"},
        {9, "Can not send by MAPI"},
        {10, "Can not initialize MAPI"},
        {11, "Can not send by NOTES"},
        {12, "Can not get message numbers"},
        {13, "Unknown dllErrorCode"},
        {14, "Unknown dllErrorCode"},
        {32768, "Unknown dllErrorCode"},
        {32769, "No protocol chosen"},
        {32770, "No Directory existing"},
        {32771, "Error during Initialisation"},
        {32772, "Error during Sending"},
        {32773, "No file found"},
        {32774, "Cant read .mes file"},
        {32775, "Unknown dllErrorCode"},
        {40000, "Unknown dllErrorCode"},
    };
    // Without a session the code is 0 and the text is empty.
    EXPECT_EQ(MailsGetLastErrorCode(), 0);
    EXPECT_STREQ(MailsErrorText(), "");
    MTAddNew(nullptr);
    for (const Case& c : cases) {
        // The code is written straight into the session, so each text is checked without forcing a
        // real failure.
        FindSession()->m_LastError = c.code;
        EXPECT_EQ(MailsGetLastErrorCode(), static_cast<int>(c.code)) << c.code;
        EXPECT_STREQ(MailsErrorText(), c.text) << c.code;
        EXPECT_EQ(MailsGetLastErrorCode(), static_cast<int>(c.code)) << c.code << ": reading it does not clear it";
    }
    MTRemove();
    EXPECT_EQ(MailsGetLastErrorCode(), 0);
    EXPECT_STREQ(MailsErrorText(), "");
}

// Sessions made, joined by a worker under the host's mutex and removed on
// eight threads while four more look sessions up: the map ends empty.
TEST(MailsSession, ManyThreads)
{
    MailSandbox box;
    std::atomic<bool> done{false};
    std::vector<std::thread> lookers;
    for (int i = 0; i < 4; ++i)
        lookers.emplace_back([&] {
            while (!done) {
                EXPECT_EQ(MailsGetLastErrorCode(), 0);
                EXPECT_STREQ(MailsErrorText(), "");
                EXPECT_EQ(FindSession(), nullptr);
                EXPECT_GE(GetSessionCount(), 0);
            }
        });
    std::vector<std::thread> creators;
    for (int i = 0; i < 8; ++i)
        creators.emplace_back([i] {
            for (int round = 0; round < 50; ++round) {
                HANDLE mutex = CreateMutex(nullptr, FALSE, nullptr);
                MTAddNew(mutex);
                MailsSession* session = FindSession();
                ASSERT_NE(session, nullptr);
                // Each creator sets a code of its own (i + 1), so a worker that joined the wrong
                // session would read a different number.
                session->m_LastError = static_cast<DWORD>(i + 1);
                std::thread worker([session, i] {
                    WaitForSingleObject(session->m_Mutex, INFINITE);
                    MailsJoinSession(session);
                    ReleaseMutex(session->m_Mutex);
                    EXPECT_EQ(MailsGetLastErrorCode(), i + 1);
                    // The worker writes through the shared session, and the creator reads 50 back
                    // after the join.
                    session->m_PercentSent = 50;
                    WaitForSingleObject(session->m_Mutex, INFINITE);
                    MTRemove();
                    ReleaseMutex(session->m_Mutex);
                });
                worker.join();
                EXPECT_EQ(MailsGetPercentSent(), 50);
                EXPECT_EQ(FindSession(), session);
                MTRemove();
                // The mutex is closed only after the session that holds it is removed.
                CloseHandle(mutex);
            }
        });
    for (auto& t : creators) t.join();
    done = true;
    for (auto& t : lookers) t.join();
    EXPECT_EQ(GetSessionCount(), 0);
}

// At unload every session still registered is freed once, also one that
// stands under two thread ids (the sanitizers see a double free or a leak).
TEST(MailsSession, UnloadFreesEachSessionOnce)
{
    MailSandbox box;
    MTAddNew(nullptr);
    MailsSession* shared = FindSession();
    // The shared session is given a password and protocol objects, so freeing it must also release
    // what it owns.
    shared->SetPopPassword("pw");
    shared->m_PopInProtocols.push_back(std::make_unique<PopInProtocol>());
    shared->m_FileInProtocols.push_back(std::make_unique<FileInProtocol>());
    OnNewThread([&] { MailsJoinSession(shared); });
    OnNewThread([] { MTAddNew(nullptr); });
    // Three entries: the shared session under two thread ids, plus one session on a thread that
    // has already ended.
    EXPECT_EQ(GetSessionCount(), 3);
    EXPECT_EQ(shared->m_RefCount, 2u);
    // The shared session is freed once even though two entries point to it.
    FreeAllSessions();
    EXPECT_EQ(GetSessionCount(), 0);
    EXPECT_EQ(FindSession(), nullptr);
    EXPECT_EQ(MTRemove(), 0);
}

// The library itself: loaded, sessions made on two threads, unloaded with
// them registered (the leak checker sees what unload leaves).
TEST(MailsSession, LibraryLoadAndUnload)
{
    MailSandbox box;
    HMODULE library = LoadLibrary(POSTBRIDGE_LIBRARY);
    ASSERT_NE(library, nullptr) << POSTBRIDGE_LIBRARY;
    // Each export is resolved by name, and the test stops if any of them is missing.
    const auto add = GetProcAddressAs<void (*)(HANDLE)>(library, "MTAddNew");
    const auto remove = GetProcAddressAs<int (*)()>(library, "MTRemove");
    const auto text = GetProcAddressAs<const char* (*)()>(library, "MailsErrorText");
    const auto useSmtp = GetProcAddressAs<bool (*)(const char*, WORD, const char*, const char*, const char*, WORD,
                                                   const CxWcpString&, const char*, BYTE)>(library, "MailsUseSMTP_POP");
    ASSERT_TRUE(add && remove && text && useSmtp);
    EXPECT_STREQ(text(), "");
    add(nullptr);
    EXPECT_TRUE(useSmtp("pop", 110, "user", "password", "smtp", 25, CxWcpString("Ann", 1252), nullptr, 0));
    OnNewThread([&] { add(nullptr); });
    // The library keeps its own registry, so the test binary's lookup does not see the session
    // added through the library.
    EXPECT_EQ(FindSession(), nullptr);  // the library's sessions are its own
    EXPECT_EQ(GetProcAddress(library, "FindSession"), nullptr);
    EXPECT_EQ(GetProcAddress(library, "SetDefaultSmtpAccount"), nullptr);
    // The library is unloaded while two of its sessions are still registered.
    EXPECT_TRUE(FreeLibrary(library));
}
