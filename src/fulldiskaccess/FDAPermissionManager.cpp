/*
 * Tracks whether Full Disk Access is granted and, while monitoring, probes it once a second on the
 * given clock until it is granted. Each start and each stop increments `monitoringRun_`, and every
 * scheduled tick carries the run it was scheduled for. A tick from an earlier run finds a
 * different number and does nothing, so a stop followed at once by a start never leaves two
 * probing chains running.
 */
#include "fulldiskaccess/FDAPermissionManager.h"

#include "base/Log.h"
#include "platform/FullDiskAccess.h"

namespace pigmo {

FDAPermissionManager::FDAPermissionManager(QObject* parent, Clock& clock)
    : QObject(parent)
    , clock_(clock)
{
}

FDAPermissionManager::~FDAPermissionManager()
{
    if (isMonitoring_)
        log::system(QStringLiteral("🛑 FDAPermissionManager: Stopping permission monitoring."));
}

void FDAPermissionManager::checkPermission()
{
    const bool granted = FullDiskAccess::isGranted();
    // The signal fires only on a change, but the log line is written on every probe, once a second
    // while monitoring.
    const bool changed = granted != hasFullDiskAccess_;
    hasFullDiskAccess_ = granted;
    if (changed)
        Q_EMIT hasFullDiskAccessChanged(granted);
    log::system(QStringLiteral("✅ FDAPermissionManager updated: hasAccess = %1")
                    .arg(granted ? QStringLiteral("true") : QStringLiteral("false")));
}

void FDAPermissionManager::startMonitoring()
{
    if (isMonitoring_)
        return;
    log::system(QStringLiteral("👀 FDAPermissionManager: Starting permission monitoring..."));
    isMonitoring_ = true;
    Q_EMIT isMonitoringChanged(true);
    ++monitoringRun_;
    scheduleTick();
}

void FDAPermissionManager::scheduleTick()
{
    using namespace std::chrono_literals;
    clock_.singleShot(1s, this, [this, run = monitoringRun_] {
        if (run == monitoringRun_)
            tick();
    });
}

void FDAPermissionManager::stopMonitoring()
{
    if (!isMonitoring_)
        return;
    log::system(QStringLiteral("🛑 FDAPermissionManager: Stopping permission monitoring."));
    ++monitoringRun_;
    isMonitoring_ = false;
    Q_EMIT isMonitoringChanged(false);
}

void FDAPermissionManager::tick()
{
    checkPermission();
    if (hasFullDiskAccess_)
        stopMonitoring();
    else
        scheduleTick();
}

void FDAPermissionManager::openSystemSettings()
{
    FullDiskAccess::openSystemSettings();
}

} // namespace pigmo
