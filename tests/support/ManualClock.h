#pragma once

#include "base/Clock.h"

#include <QObject>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace pigmo::test {

// A clock that stands still until `advance` moves it: the tasks due meanwhile run inside `advance`, each at
// its own time and in the order of their times (first come first for equal times), those they schedule
// included. Confined to the test's thread.
class ManualClock final : public Clock {
public:
    TimePoint now() const override { return now_; }
    void singleShot(std::chrono::milliseconds delay, const QObject* context, std::function<void()> task) override
    {
        pending_.push_back({now_ + delay, nextOrder_++, context, std::move(task)});
    }

    // The tasks scheduled and not run yet (those of contexts gone since included).
    size_t pendingCount() const { return pending_.size(); }

    void advance(std::chrono::milliseconds step)
    {
        const TimePoint until = now_ + step;
        while (true) {
            const auto next = std::ranges::min_element(pending_, [](const Pending& a, const Pending& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
            if (next == pending_.end() || next->due > until)
                break;
            Pending due = std::move(*next);
            pending_.erase(next);
            now_ = due.due;
            if (due.context)
                due.task();
        }
        now_ = until;
    }

private:
    struct Pending {
        TimePoint due;
        quint64 order = 0;
        QPointer<const QObject> context;
        std::function<void()> task;
    };
    std::vector<Pending> pending_;
    TimePoint now_{};
    quint64 nextOrder_ = 0;
};

} // namespace pigmo::test
