#include "app/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

using pigmo::TerminationSignals;

TEST(TerminationSignalsTest, TermAndIntArriveOnTheEventLoopInsteadOfKilling)
{
    TerminationSignals signals;
    ASSERT_TRUE(signals.isInstalled());
    QSignalSpy spy(&signals, &TerminationSignals::terminationRequested);
    ASSERT_EQ(::raise(SIGTERM), 0);
    ASSERT_EQ(::raise(SIGINT), 0);
    ASSERT_TRUE(spy.wait(2000));
    if (spy.count() < 2)
        spy.wait(500);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(0).at(0).toInt(), SIGTERM);
    EXPECT_EQ(spy.at(1).at(0).toInt(), SIGINT);
}

TEST(TerminationSignalsTest, DefaultDispositionComesBackWhenDestroyed)
{
    {
        TerminationSignals signals;
    }
    struct sigaction current = {};
    ASSERT_EQ(::sigaction(SIGTERM, nullptr, &current), 0);
    EXPECT_EQ(current.sa_handler, SIG_DFL);
}

// A signal the GUI thread does not take (it is blocked, or no event loop runs yet) ends the process as the
// signal's default would, once the grace period is over; one it takes never does, however long the end takes.
TEST(TerminationSignalsTest, ASignalNobodyTakesEndsTheProcessAfterTheGracePeriod)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signalNumber : {SIGTERM, SIGINT}) {
        EXPECT_EXIT(
            {
                TerminationSignals signals;
                ::raise(signalNumber);
                std::this_thread::sleep_for(std::chrono::seconds(TerminationSignals::graceSeconds + 30));
                std::exit(0);
            },
            ::testing::KilledBySignal(signalNumber), "");
    }
    EXPECT_EXIT(
        {
            TerminationSignals signals;
            QSignalSpy spy(&signals, &TerminationSignals::terminationRequested);
            ::raise(SIGTERM);
            spy.wait(2000);
            std::this_thread::sleep_for(std::chrono::seconds(TerminationSignals::graceSeconds + 1));
            std::exit(spy.count() == 1 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
