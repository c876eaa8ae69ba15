/*
 * Backs Clock::system() with one static clock that reads the steady clock and runs delayed tasks
 * through Qt's precise single-shot timers.
 */
#include "base/Clock.h"

#include <QTimer>

namespace pigmo {
namespace {

class SystemClock final : public Clock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    void singleShot(std::chrono::milliseconds delay, const QObject* context, std::function<void()> task) override
    {
        QTimer::singleShot(delay, Qt::PreciseTimer, context, std::move(task));
    }
};

} // namespace

Clock& Clock::system()
{
    static SystemClock clock;
    return clock;
}

} // namespace pigmo
