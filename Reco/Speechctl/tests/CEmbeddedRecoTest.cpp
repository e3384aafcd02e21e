// EmbeddedReco: one speech object for a container, and its events relayed.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CEmbeddedReco.h"
#include "CReco.h"
#include "RecoTestSupport.h"

TEST(CEmbeddedReco, OneRecogniserAndItsEvents)
{
    // The sandbox is declared first, so it is destroyed last, after the relay and the recogniser
    // it made.
    RecoSandbox sandbox;
    RecordingSink sink, other;
    CEmbeddedReco relay;
    std::shared_ptr<IDuze1602> first, second;
    // A second GetTheReco hands back the very object the first made, and TheCurrentReco points at
    // that same object.
    EXPECT_EQ(relay.GetTheReco(&first), S_OK);
    EXPECT_EQ(relay.GetTheReco(&second), S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(TheCurrentReco.load(), first.get());

    IDuze1602EventsConnectionPoint* point = nullptr;
    // Asking for the recogniser's own interface id answers CONNECT_E_NOCONNECTION and leaves point
    // null. Only the events interface is offered as a connection point.
    EXPECT_EQ(relay.FindConnectionPoint(kIDuze1602Id, &point), CONNECT_E_NOCONNECTION);
    EXPECT_EQ(point, nullptr);
    // An id the relay does not know is refused in the same way.
    EXPECT_EQ(relay.FindConnectionPoint("{00000000-0000-0000-0000-000000000000}", &point), CONNECT_E_NOCONNECTION);
    // The enumerator is seeded with a non-null value so that the test can see EnumConnectionPoints
    // clear it when it answers S_FALSE.
    void* enumerator = &point;
    EXPECT_EQ(relay.EnumConnectionPoints(&enumerator), S_FALSE);
    EXPECT_EQ(enumerator, nullptr);
    // The id given here as a literal string is accepted, and the point it yields reports
    // kIDuze1602EventsId as its interface.
    ASSERT_EQ(relay.FindConnectionPoint("{e6373211-bd2f-4ba4-a635-5b45b006f113}", &point), S_OK);
    ASSERT_NE(point, nullptr);
    std::string iid;
    EXPECT_EQ(point->GetConnectionInterface(&iid), S_OK);
    EXPECT_EQ(iid, kIDuze1602EventsId);

    DWORD cookie = 0, otherCookie = 0;
    ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
    // The cookie starts at 0, so a nonzero value shows that Advise wrote one.
    EXPECT_NE(cookie, 0u);
    // A sink advised on the object itself is not the relay's to unadvise.
    ASSERT_EQ(first->Advise(&other, &otherCookie), S_OK);
    EXPECT_EQ(point->Unadvise(otherCookie), CONNECT_E_NOCONNECTION);

    // The relay's object is a CReco, so the test can fire an event on it directly.
    CReco* reco = dynamic_cast<CReco*>(first.get());
    ASSERT_NE(reco, nullptr);
    reco->FireAttention("heard");
    // The sink lost the focus when the other one connected.
    EXPECT_EQ(sink.Events(), (std::vector<std::string>{"PlusLeFocus", "Attention:heard"}));
    // Unadvising stops the events.
    EXPECT_EQ(point->Unadvise(cookie), S_OK);
    // A cookie works once. After it is unadvised, the same cookie is refused.
    EXPECT_EQ(point->Unadvise(cookie), CONNECT_E_NOCONNECTION);
    reco->FireAttention("not heard");
    EXPECT_EQ(sink.Events(), (std::vector<std::string>{"PlusLeFocus", "Attention:heard"}));
    // The sink advised straight on the object keeps receiving events after the relay's sink has
    // gone. Unadvising through the point touched only its own sink.
    EXPECT_EQ(other.Attentions(), (std::vector<std::string>{"heard", "not heard"}));

    // The site is seeded non-null; a null result with S_FALSE shows that no site was ever set.
    void* site = &sink;
    EXPECT_EQ(relay.GetSite(&site), S_FALSE);
    EXPECT_EQ(site, nullptr);
}

// Letting go of the site, or of the relay, lets go of the recogniser.
TEST(CEmbeddedReco, TearDown)
{
    RecoSandbox sandbox;
    // Both teardowns run on the same setup. With bySite true, the site is cleared while the relay
    // still lives. With false, the relay is simply dropped at the end of the block.
    for (bool bySite : {true, false}) {
        SCOPED_TRACE(bySite ? "site cleared" : "relay released");
        RecordingSink sink;
        std::weak_ptr<IDuze1602> held;
        {
            CEmbeddedReco relay;
            // Any non-null pointer serves as the site; the test only sets it and clears it.
            int site = 0;
            EXPECT_EQ(relay.SetSite(&site), S_OK);
            IDuze1602EventsConnectionPoint* point = nullptr;
            ASSERT_EQ(relay.FindConnectionPoint(kIDuze1602EventsId, &point), S_OK);
            DWORD cookie = 0;
            ASSERT_EQ(point->Advise(&sink, &cookie), S_OK);
            std::shared_ptr<IDuze1602> reco;
            ASSERT_EQ(relay.GetTheReco(&reco), S_OK);
            // The weak pointer watches the recogniser without holding it. After reset, the relay
            // is its only holder, so expiry shows that the relay let it go.
            held = reco;
            reco.reset();
            ASSERT_FALSE(held.expired());
            if (bySite) {
                EXPECT_EQ(relay.SetSite(nullptr), S_OK);
                EXPECT_TRUE(held.expired());
                EXPECT_EQ(TheCurrentReco.load(), nullptr);
                // A new one on demand.
                ASSERT_EQ(relay.GetTheReco(&reco), S_OK);
                EXPECT_NE(reco, nullptr);
                held = reco;
                reco.reset();
            }
        }
        EXPECT_TRUE(held.expired());
        EXPECT_EQ(TheCurrentReco.load(), nullptr);
        // The sink was unadvised before the object went: no destruction trace reached it.
        for (const std::string& text : sink.Attentions()) EXPECT_EQ(text.find("Destruction"), std::string::npos);
    }
}

// A recogniser that cannot be made: an empty answer, and no connection.
TEST(CEmbeddedReco, NoRecogniser)
{
    RecoSandbox sandbox;
    int tries = 0;
    // The factory always fails, and it counts each time it is called.
    CEmbeddedReco relay([&tries]() -> std::shared_ptr<IDuze1602> {
        ++tries;
        return nullptr;
    });
    // reco starts out non-null, to show that GetTheReco writes null back while still answering
    // S_OK.
    std::shared_ptr<IDuze1602> reco = std::make_shared<CReco>();
    EXPECT_EQ(relay.GetTheReco(&reco), S_OK);
    EXPECT_EQ(reco, nullptr);
    IDuze1602EventsConnectionPoint* point = nullptr;
    ASSERT_EQ(relay.FindConnectionPoint(kIDuze1602EventsId, &point), S_OK);
    RecordingSink sink;
    DWORD cookie = 9;
    // The cookie is seeded with 9, so the 0 that follows shows that a failed Advise clears it.
    EXPECT_EQ(point->Advise(&sink, &cookie), CONNECT_E_CANNOTCONNECT);
    EXPECT_EQ(cookie, 0u);
    EXPECT_EQ(point->Unadvise(1), CONNECT_E_NOCONNECTION);
    // The factory ran twice over these calls, so a null result is not kept as final and a later
    // call tries again.
    EXPECT_EQ(tries, 2);
    // Clearing a site that was never set, with no recogniser, still succeeds.
    EXPECT_EQ(relay.SetSite(nullptr), S_OK);
}
