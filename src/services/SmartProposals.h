#pragma once

#include "base/Executors.h"
#include "model/ColorizationData.h"
#include "smart/SmartSiblingAnalysis.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>

class QThreadPool;

namespace pigmo {

class ExtendedAttributesManager;
class SmartIconService;

// The smart proposals of the folders edited together: their sibling scans share one
// `SmartSiblingAnalysis::Batch` (each parent listed once, each sibling's attribute read once), and each
// proposal counts the proposals made before it as siblings. Proposals run one at a time, in request order, on
// the I/O pool, never on the GUI thread; each result comes back to its receiver on the GUI thread.
//
// GUI thread only. The services outlive it. Destroying it drops the requests not started and waits for the one
// running; their results are never delivered.
class SmartProposals : public QObject {
    Q_OBJECT

public:
    // Answers whether the receiver took the proposal (a workflow abandoned meanwhile does not). It may let go
    // of this object.
    using Done = std::function<bool(const ColorizationData& proposal)>;

    SmartProposals(QThreadPool& io, const ExtendedAttributesManager& attributes, SmartIconService& icons,
                   QObject* parent = nullptr);
    ~SmartProposals() override;

    // Proposes a style for `folderPath` with the keyword index as it is (no wait); `done` runs on the GUI
    // thread unless `receiver` is gone by then. Returns at once.
    void propose(const QString& folderPath, const QObject* receiver, Done done);

    // The proposals taken so far, in order; only those count as siblings of the later ones.
    const QList<ColorizationData>& picks() const { return picks_; }

private:
    struct Request {
        QString folderPath;
        QPointer<const QObject> receiver;
        Done done;
    };
    void startNext();
    void deliver(const ColorizationData& proposal);

    SmartIconService& icons_;
    std::unique_ptr<SmartSiblingAnalysis::Batch> scans_; // touched by the running task alone
    std::deque<Request> waiting_;                        // the first one runs while `running_`
    bool running_ = false;
    QList<ColorizationData> picks_;
    TaskGroup tasks_; // last: its end waits for the task that uses the members above
};

} // namespace pigmo
