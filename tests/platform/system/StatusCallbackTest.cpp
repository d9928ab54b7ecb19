/*
 * Registers a receiver and a function with the process-wide status callback, sends warnings and
 * checks what arrives. Messages reach either a log, which can unregister from inside the delivery,
 * or an atomic counter shared by several threads. The callback object outlives each test, so the
 * fixture clears the registration after every one.
 */
#include "StatusCallback.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

struct Log
{
    std::vector<osg::StatusCallback::Message> messages;
    bool unregisterOnFirst = false;
};

void collect(void* receiver, const osg::StatusCallback::Message& m)
{
    auto* log = static_cast<Log*>(receiver);
    // The message is stored before unregistering, so the delivery that ends the registration is
    // still counted.
    log->messages.push_back(m);
    if (log->unregisterOnFirst) {
        // This runs while send is still delivering. A lock held there that the same thread cannot
        // take again would hang at this call.
        osg::StatusCallback::getStatusCallback()->unsetMessageCallBack();
    }
}

void count(void* receiver, const osg::StatusCallback::Message&)
{
    ++*static_cast<std::atomic<int>*>(receiver);
}

osg::StatusCallback::Message warning(const char* text)
{
    osg::StatusCallback::Message m;
    m.type = osg::StatusCallback::MESSAGE_WARNING;
    m.text = text;
    return m;
}

class StatusCallbackTest : public ::testing::Test
{
protected:
    // The receivers are locals of the tests, and a registration left behind would point to a
    // destroyed object.
    void TearDown() override { status->unsetMessageCallBack(); }
    osg::StatusCallback* status = osg::StatusCallback::getStatusCallback();
};

} // namespace

TEST_F(StatusCallbackTest, OneForTheProcessDeliveringToTheRegisteredPair)
{
    EXPECT_EQ(status, osg::StatusCallback::getStatusCallback());
    EXPECT_FALSE(status->hasMessageCallBack());
    EXPECT_FALSE(status->send(warning("lost")));

    Log log;
    status->setMessageCallBack(&log, &collect);
    EXPECT_EQ(status->getMessageReceiver(), &log);
    EXPECT_EQ(status->getMessageFunction(), &collect);
    EXPECT_TRUE(status->send(warning("one")));
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0].text, "one");
    EXPECT_EQ(log.messages[0].type, osg::StatusCallback::MESSAGE_WARNING);

    // A pair with a missing half is no pair.
    status->setMessageCallBack(&log, nullptr);
    // Setting half a pair also drops the earlier complete one, so the old function gets nothing
    // more.
    EXPECT_FALSE(status->hasMessageCallBack());
    EXPECT_EQ(status->getMessageReceiver(), nullptr);
    EXPECT_FALSE(status->send(warning("two")));
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(StatusCallbackTest, TheFunctionMayUnregisterItself)
{
    Log log;
    log.unregisterOnFirst = true;
    status->setMessageCallBack(&log, &collect);
    EXPECT_TRUE(status->send(warning("first")));
    EXPECT_FALSE(status->send(warning("second")));
    EXPECT_EQ(log.messages.size(), 1u);
}

TEST_F(StatusCallbackTest, ThreadsSendWhileTheReceiverChanges)
{
    std::atomic<int> a{0}, b{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
        senders.emplace_back([&] {
            while (!stop) {
                status->send(warning("x"));
            }
        });
    }
    // Even steps register b and odd ones a, so a is the last receiver, at step 1999.
    for (int i = 0; i < 2000; ++i) {
        status->setMessageCallBack(i % 2 ? &a : &b, &count);
    }
    status->unsetMessageCallBack();
    // The senders are still running when the total is taken. It can only match the later sum if
    // unsetting waits for deliveries already under way.
    const int total = a + b;
    stop = true;
    for (auto& t : senders) {
        // The threads use the counters and the flag by reference, so they must end before those go
        // out of scope.
        t.join();
    }
    // Nothing arrives once the receiver is gone.
    EXPECT_EQ(a + b, total);
}
