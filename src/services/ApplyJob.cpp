/*
 * Applies the last rendered style of each model to its folder and finishes once every model has
 * reported. start reads the icons shown before, then passes each model through applyWhenReady,
 * which waits out a loading state, and applyNow, which hands the style to the model's
 * setFolderIcon. Each outcome lands in report, which counts pending_ down and, at zero, releases
 * the history batch, logs the failed names and emits finished.
 */
#include "services/ApplyJob.h"

#include "base/Log.h"
#include "services/FolderStyler.h"

#include <QPointer>
#include <QTimer>

namespace pigmo {
namespace {

// Compared by value in report to tell a folder with no rendered style from a styler error.
const QString noStyle = QStringLiteral("it has no style to apply");

} // namespace

ApplyJob::ApplyJob(QList<ColorizationModelsGroup::Model> models, FolderStyler* styler, QObject* parent)
    : QObject(parent)
    , models_(std::move(models))
    , styler_(styler)
    , pending_(models_.size())
{
}

ApplyJob::~ApplyJob() = default;

void ApplyJob::start(const QList<Folder>& shownBefore)
{
    if (models_.isEmpty()) {
        // pending_ is already zero and no report will come; the queued emit reaches connections
        // made right after start returns.
        QTimer::singleShot(0, this, [this] { Q_EMIT finished(failures_); });
        return;
    }
    if (styler_) {
        historyBatch_ = styler_->historyBatch();
        QStringList paths;
        for (const Folder& folder : shownBefore)
            paths.append(folder.path());
        if (!paths.isEmpty()) {
            styler_->readIcons(paths, [self = QPointer<ApplyJob>(this)](const QList<QImage>& icons) {
                if (self)
                    Q_EMIT self->iconsBefore(icons);
            });
        }
    }
    for (const ColorizationModelsGroup::Model& model : QList(models_))
        applyWhenReady(model);
}

// A folder still running its smart workflow shows frames of the loading animation; it is applied once its
// style is ready, never with such a frame.
void ApplyJob::applyWhenReady(const ColorizationModelsGroup::Model& model)
{
    if (model->smartLoadingState() != SmartLoadingState::loading) {
        applyNow(model);
        return;
    }
    // The connection sits in a shared_ptr the lambda captures, so the lambda can cut itself off
    // after the first non-loading state and apply once.
    auto waiting = std::make_shared<QMetaObject::Connection>();
    *waiting = connect(model.get(), &ColorizationViewModel::smartLoadingStateChanged, this,
                       [this, model, waiting](SmartLoadingState state) {
                           if (state == SmartLoadingState::loading)
                               return;
                           disconnect(*waiting);
                           applyNow(model);
                       });
}

void ApplyJob::applyNow(const ColorizationModelsGroup::Model& model)
{
    const std::optional<ColorizationData> style = model->lastUsedData();
    const Folder folder = model->folder();
    if (!style) {
        report(folder, noStyle);
        return;
    }
    model->setFolderIcon(*style, [self = QPointer<ApplyJob>(this), folder](const QString& error) {
        if (self)
            self->report(folder, error);
    });
}

void ApplyJob::report(const Folder& folder, const QString& error)
{
    const bool succeeded = error.isEmpty();
    if (!succeeded) {
        failures_.append(folder);
        // The folder was not touched: there is no cause in the system's words to show.
        failureCauses_.append(error == noStyle ? QString() : FolderStyling::causeOf(error));
    }
    Q_EMIT folderApplied(folder, succeeded);
    // pending_ starts at the model count, so only the last of the reports passes here.
    if (--pending_ > 0)
        return;
    historyBatch_.reset();
    QStringList names;
    for (const Folder& failed : std::as_const(failures_))
        names.append(failed.name());
    if (!names.isEmpty())
        log::system(QStringLiteral("Could not change the icon of: ") + names.join(QStringLiteral(", ")));
    Q_EMIT finished(failures_);
}

} // namespace pigmo
