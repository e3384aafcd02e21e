#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "MessageQueue.h"

// Messages from several threads run on the dispatching thread, each thread's
// in the order it posted them; a message that dispatches from inside itself
// keeps the order.
TEST(MessageQueue, RunsPostedMessagesInOrderOnTheDispatchingThread)
{
    CMessageQueue queue;
    std::atomic<int> wakes{0};
    queue.SetWakeHandler([&] { ++wakes; });
    const std::thread::id ui = std::this_thread::get_id();
    std::vector<std::string> ran;  // touched on this thread only
    bool elsewhere = false;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i)
                queue.Post([&, t, i] {
                    elsewhere = elsewhere || std::this_thread::get_id() != ui;
                    ran.push_back(std::to_string(t) + ":" + std::to_string(i));
                });
        });
    }
    for (std::thread& p : posters) p.join();
    EXPECT_EQ(wakes.load(), 400);
    EXPECT_EQ(queue.GetPendingCount(), 400u);
    EXPECT_EQ(queue.DispatchPending(), 400u);
    EXPECT_FALSE(elsewhere);
    int next[4] = {0, 0, 0, 0};
    for (const std::string& r : ran) {
        const int t = r[0] - '0';
        EXPECT_EQ(r, std::to_string(t) + ":" + std::to_string(next[t]++));
    }

    // Nested dispatch (a modal loop inside a message).
    ran.clear();
    queue.Post([&] {
        ran.push_back("a");
        queue.DispatchPending();
        ran.push_back("a end");
    });
    queue.Post([&] { ran.push_back("b"); });
    queue.Post([&] { ran.push_back("c"); });
    queue.DispatchPending();
    EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "a end"}));

    // Waiting: a message from another thread wakes the wait; none times out.
    EXPECT_FALSE(queue.WaitAndDispatch(10));
    bool ranLate = false;
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        queue.Post([&] { ranLate = true; });
    });
    EXPECT_TRUE(queue.WaitAndDispatch(10000));
    late.join();
    EXPECT_TRUE(ranLate);
}

// Messages not dispatched are dropped with the queue, unrun.
TEST(MessageQueue, UndispatchedMessagesAreDropped)
{
    auto token = std::make_shared<int>(0);
    {
        CMessageQueue queue;
        queue.Post([token] { ++*token; });
        EXPECT_EQ(token.use_count(), 2);
    }
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_EQ(*token, 0);
}
