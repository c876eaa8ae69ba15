#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace pigmo::bench {

// The longest stalls of the GUI thread while it runs: a 1 ms timer runs on every turn of the event loop that
// is free for 1 ms, so the longest gap between two runs is the longest stall (to within 1 ms), and the loop
// still sleeps when it has nothing to do, so the thread's CPU time is the work's. `longestWall` also counts
// time the thread waited for a core on a busy machine; `longestCpu` is the work of one turn alone. Call `turn`
// after a call that is a turn of its own.
class GuiStalls {
public:
    GuiStalls()
    {
        heartbeat_.setTimerType(Qt::PreciseTimer);
        heartbeat_.setInterval(1);
        QObject::connect(&heartbeat_, &QTimer::timeout, [this] { turn(); });
    }

    void start()
    {
        cpuAtStart_ = cpuAtLastTurn_ = threadCpuMilliseconds();
        sinceLastTurn_.start();
        heartbeat_.start();
    }
    void turn()
    {
        longestWall = std::max(longestWall, sinceLastTurn_.restart());
        const double cpu = threadCpuMilliseconds();
        longestCpu = std::max(longestCpu, cpu - cpuAtLastTurn_);
        cpuAtLastTurn_ = cpu;
    }
    // Stops measuring; the GUI thread's CPU time since `start`.
    double stop()
    {
        heartbeat_.stop();
        return threadCpuMilliseconds() - cpuAtStart_;
    }

    qint64 longestWall = 0;
    double longestCpu = 0;

private:
    // CPU time this thread has used, in milliseconds.
    static double threadCpuMilliseconds()
    {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    }

    QTimer heartbeat_;
    QElapsedTimer sinceLastTurn_;
    double cpuAtLastTurn_ = 0;
    double cpuAtStart_ = 0;
};

} // namespace pigmo::bench
