#pragma once

#include "base/Clock.h"

#include <QObject>

namespace pigmo {

// The Full Disk Access flag and its monitor: while monitoring, the permission is probed once a second
// on the GUI thread until it is granted. Creating the manager does not probe. GUI thread only.
class FDAPermissionManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasFullDiskAccess READ hasFullDiskAccess NOTIFY hasFullDiskAccessChanged)
    Q_PROPERTY(bool isMonitoring READ isMonitoring NOTIFY isMonitoringChanged)

public:
    // Timed by `clock`.
    explicit FDAPermissionManager(QObject* parent = nullptr, Clock& clock = Clock::system());
    ~FDAPermissionManager() override;

    bool hasFullDiskAccess() const { return hasFullDiskAccess_; }
    bool isMonitoring() const { return isMonitoring_; }

    void checkPermission();
    // Opens where the system grants folder access; on Linux there is no such place, so this only logs.
    static void openSystemSettings();
    void startMonitoring();
    void stopMonitoring();

Q_SIGNALS:
    void hasFullDiskAccessChanged(bool granted);
    void isMonitoringChanged(bool monitoring);

private:
    void scheduleTick();
    void tick();

    bool hasFullDiskAccess_ = false;
    bool isMonitoring_ = false;
    quint64 monitoringRun_ = 0; // a new start or a stop makes the earlier run's probe do nothing
    Clock& clock_;
};

} // namespace pigmo
