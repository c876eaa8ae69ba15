#pragma once

#include <chrono>
#include <functional>

class QObject;

namespace pigmo {

// The time the program's timers and waits go by. `system()` is the machine's steady clock with Qt's precise
// timers; tests hand a clock that moves only when they say (tests/support/ManualClock.h), so that a timeline
// is checked without waiting for it.
class Clock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~Clock() = default;

    virtual TimePoint now() const = 0;
    // Runs `task` once on `context`'s thread when `delay` has passed, unless `context` is gone by then.
    virtual void singleShot(std::chrono::milliseconds delay, const QObject* context, std::function<void()> task) = 0;

    // Stateless; any thread.
    static Clock& system();
};

} // namespace pigmo
