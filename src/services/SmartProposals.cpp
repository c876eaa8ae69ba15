/*
 * Queues style-proposal requests and runs them one at a time on the I/O task group, passing each
 * result back to the GUI thread through a queued call to `deliver`. Because only the front request
 * ever runs, `deliver` pairs each result with the front of `waiting_`. Proposals that are taken
 * accumulate in `picks_` and are passed to every later request.
 */
#include "services/SmartProposals.h"

#include "smart/SmartIconService.h"
#include "smart/SmartProposal.h"

namespace pigmo {

SmartProposals::SmartProposals(QThreadPool& io, const ExtendedAttributesManager& attributes, SmartIconService& icons,
                               QObject* parent)
    : QObject(parent)
    , icons_(icons)
    , scans_(std::make_unique<SmartSiblingAnalysis::Batch>(attributes))
    , tasks_(io)
{
}

SmartProposals::~SmartProposals() = default;

void SmartProposals::propose(const QString& folderPath, const QObject* receiver, Done done)
{
    waiting_.push_back({folderPath, receiver, std::move(done)});
    if (!running_)
        startNext();
}

void SmartProposals::startNext()
{
    if (waiting_.empty())
        return;
    running_ = true;
    // The task owns copies of what it reads but the scans, which no other task touches while it runs.
    tasks_.start([this, folderPath = waiting_.front().folderPath, extras = picks_] {
        const ColorizationData proposal = smart::proposeStyle(icons_, *scans_, folderPath, QStringLiteral("[Smart] "),
                                                              std::chrono::milliseconds::zero(), extras);
        QMetaObject::invokeMethod(
            this, [this, proposal] { deliver(proposal); }, Qt::QueuedConnection);
    });
}

void SmartProposals::deliver(const ColorizationData& proposal)
{
    Request request = std::move(waiting_.front());
    waiting_.pop_front();
    running_ = false;
    const QPointer<SmartProposals> alive(this);
    // A receiver that is gone, or a missing callback, counts as not taken; the queue still moves
    // on.
    const bool taken = request.receiver && request.done && request.done(proposal);
    if (!alive)
        return; // its receiver let go of it
    if (taken)
        picks_.append(proposal);
    startNext();
}

} // namespace pigmo
