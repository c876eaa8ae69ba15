/*
 * Tests FDAPermissionManager, where a set APP_SANDBOX_CONTAINER_ID makes the access probe refuse
 * and an unset one makes it grant. A ManualClock drives the monitor's one-second probes, so each
 * advance fixes exactly which probes have run. The tests check that access is unknown until the
 * first check, that hasFullDiskAccessChanged and isMonitoringChanged fire only on a change, and
 * that monitoring stops once access appears.
 */
#include "fulldiskaccess/FDAPermissionManager.h"
#include "support/LogCapture.h"
#include "support/ManualClock.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace pigmo;
using namespace std::chrono_literals;

namespace {

TEST(FDAPermissionManagerTest, CreationDoesNotProbeAndACheckPublishes)
{
    qunsetenv("APP_SANDBOX_CONTAINER_ID"); // access granted
    const test::LogCapture quiet;
    FDAPermissionManager manager;
    EXPECT_FALSE(manager.hasFullDiskAccess()); // not probed yet
    QSignalSpy changed(&manager, &FDAPermissionManager::hasFullDiskAccessChanged);
    manager.checkPermission();
    EXPECT_TRUE(manager.hasFullDiskAccess());
    EXPECT_EQ(changed.count(), 1);
    manager.checkPermission();
    EXPECT_EQ(changed.count(), 1); // published on a change only
}

TEST(FDAPermissionManagerTest, MonitorStartsOnceAndStopsWhenAccessIsGranted)
{
    qputenv("APP_SANDBOX_CONTAINER_ID", "sandbox");
    test::ManualClock clock;
    FDAPermissionManager manager(nullptr, clock);
    QSignalSpy monitoring(&manager, &FDAPermissionManager::isMonitoringChanged);
    manager.startMonitoring();
    manager.startMonitoring();
    EXPECT_EQ(monitoring.count(), 1);
    EXPECT_TRUE(manager.isMonitoring());

    clock.advance(5s); // probed each second, still refused
    EXPECT_FALSE(manager.hasFullDiskAccess());
    EXPECT_TRUE(manager.isMonitoring());

    qunsetenv("APP_SANDBOX_CONTAINER_ID"); // the user granted access
    // Unsetting the variable changes nothing by itself: the probe at 5 s refused, so the next is
    // due at 6 s, and 5.999 s falls one millisecond short.
    clock.advance(999ms);
    EXPECT_FALSE(manager.hasFullDiskAccess());
    clock.advance(1ms); // the next probe
    EXPECT_TRUE(manager.hasFullDiskAccess());
    EXPECT_FALSE(manager.isMonitoring());
    EXPECT_EQ(monitoring.count(), 2);
    clock.advance(5s);
    EXPECT_EQ(monitoring.count(), 2); // stopped for good
}

TEST(FDAPermissionManagerTest, StoppingWhenIdleChangesNothing)
{
    const test::LogCapture quiet;
    FDAPermissionManager manager;
    QSignalSpy monitoring(&manager, &FDAPermissionManager::isMonitoringChanged);
    manager.stopMonitoring();
    EXPECT_EQ(monitoring.count(), 0);
    EXPECT_FALSE(manager.isMonitoring());
}

} // namespace
