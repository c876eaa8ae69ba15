/*
 * Edits one folder's style in three tabs (color, icon, details), showing only the current tab's
 * widget and building a fresh one on every switch. A tab bar sits above a drop area, and the tab
 * widget lives inside the drop area. The drop area sends image drags to the pane, which dims the
 * tab and lays a dashed outline over it while an image hovers. On a drop, what the drag carries is
 * copied on the GUI thread into a DroppedImage. loadDroppedIcon then decodes it on the I/O pool.
 * The result becomes the view model's icon back on the GUI thread, and imageDropFinished is
 * emitted. One glyph image cache belongs to the pane and is handed to every icon tab it builds, so
 * it outlives tab switches.
 */
#include "ui/editor/FolderColorizerView.h"

#include "base/Executors.h"
#include "base/Log.h"
#include "base/Result.h"
#include "render/IconImage.h"
#include "services/ColorizationModelsGroup.h"
#include "services/ColorizationViewModel.h"
#include "services/LocalizationManager.h"
#include "ui/Localized.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/WidgetRemoval.h"
#include "ui/editor/ColorTab.h"
#include "ui/editor/DashedOutline.h"
#include "ui/editor/DetailsTab.h"
#include "ui/editor/IconTab.h"
#include "ui/editor/LazyImageCache.h"
#include "ui/editor/TabLabel.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QImageReader>
#include <QMimeData>
#include <QMimeDatabase>
#include <QPointer>
#include <QPromise>
#include <QVBoxLayout>

namespace pigmo {
namespace {

const QString couldNotConvertItemToURL = QStringLiteral("Could not convert item to URL");
const QString couldNotLoadImageData = QStringLiteral("Could not load image data");
const QString couldNotCreateImage = QStringLiteral("Could not create image from data");
constexpr int maximumDroppedImageBytes = 256 * 1024 * 1024;

// What a drop hands over, taken on the GUI thread: the first URL, or the image itself.
struct DroppedImage {
    std::optional<QUrl> url;
    QImage image;
};

// The picture file a drag names first, when it is a local file of an image type.
std::optional<QUrl> localImageFile(const QMimeData& data)
{
    // hasUrls and the emptiness test come before first(), because first() on an empty list is
    // undefined. When several files are dragged, only the first one is considered.
    if (!data.hasUrls() || data.urls().isEmpty() || !data.urls().first().isLocalFile())
        return std::nullopt;
    // Built once and reused by every call. MatchExtension decides the type from the file name
    // alone, so this test, which runs on every drag move, never reads the file.
    static const QMimeDatabase types;
    const QUrl first = data.urls().first();
    if (!types.mimeTypeForFile(first.toLocalFile(), QMimeDatabase::MatchExtension)
             .name()
             .startsWith(QStringLiteral("image/")))
        return std::nullopt;
    return first;
}

// A local picture file, else the image data itself: a browser hands over an image with its web link, and
// the link is left aside.
DroppedImage takeDroppedImage(const QMimeData& data)
{
    // A local image file wins even when the drag also carries image data.
    if (const std::optional<QUrl> file = localImageFile(data))
        return {file, {}};
    // Without image data the QImage is null, and loadDroppedIcon reports that as
    // couldNotLoadImageData.
    return {std::nullopt, data.hasImage() ? qvariant_cast<QImage>(data.imageData()) : QImage()};
}

// Off the GUI thread: the dropped picture as a custom glyph. `nothing` when the image loaded but is no glyph.
Result<std::optional<Icon>> loadDroppedIcon(const DroppedImage& dropped)
{
    QImage image = dropped.image;
    if (dropped.url) {
        if (!dropped.url->isLocalFile())
            return Result<std::optional<Icon>>::failure(couldNotConvertItemToURL);
        QImageReader reader(dropped.url->toLocalFile());
        // setAllocationLimit takes megabytes, so the byte constant is divided down: 256 * 1024 *
        // 1024 / (1024 * 1024) = 256.
        reader.setAllocationLimit(maximumDroppedImageBytes / (1024 * 1024));
        image = reader.read();
        // A missing file reports couldNotLoadImageData; any other read error, such as undecodable
        // data or an image over the allocation limit, reports couldNotCreateImage.
        if (image.isNull())
            return Result<std::optional<Icon>>::failure(
                reader.error() == QImageReader::FileNotFoundError ? couldNotLoadImageData : couldNotCreateImage);
    } else if (image.isNull()) {
        return Result<std::optional<Icon>>::failure(couldNotLoadImageData);
    }
    // iconFromCustomImage decides whether the decoded image makes a glyph; an empty optional means
    // it does not.
    return iconFromCustomImage(image);
}

} // namespace

// The tab content: takes image drags and drops, and while an image hovers draws the dashed outline over its
// (dimmed) child.
class FolderColorizerView::DropArea : public QWidget {
public:
    explicit DropArea(FolderColorizerView& pane)
        : pane_(pane)
    {
        // Without this, Qt delivers no drag or drop events to the area at all.
        setAcceptDrops(true);
    }

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        // An ignored enter makes Qt send no further move or drop events for this drag, so the pane
        // is never dimmed for it.
        if (!carriesImage(*event->mimeData()))
            return event->ignore();
        event->acceptProposedAction();
        // Starts the dimming and the outline; dragLeaveEvent or dropEvent ends them.
        pane_.setFileDragging(true);
    }
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (carriesImage(*event->mimeData()))
            event->acceptProposedAction();
    }
    // Called when the drag leaves the area or is cancelled, so the dimming never outlasts the
    // drag.
    void dragLeaveEvent(QDragLeaveEvent*) override { pane_.setFileDragging(false); }
    void dropEvent(QDropEvent* event) override
    {
        // Cleared before the drop is handled, so the outline goes even when the drop is refused.
        pane_.setFileDragging(false);
        // True once the load is queued, not once it succeeds.
        if (pane_.handleImageDrop(*event->mimeData()))
            event->acceptProposedAction();
    }
    // Draws nothing itself; the tab and the dashed outline are child widgets that paint
    // themselves.
    void paintEvent(QPaintEvent*) override {}

private:
    // The pane that holds this area in its layout.
    FolderColorizerView& pane_;
};

FolderColorizerView::FolderColorizerView(std::shared_ptr<ColorizationViewModel> colorizer,
                                         ColorizationModelsGroup& colorizers, const EditorServices& services,
                                         QWidget* parent)
    : QWidget(parent)
    , colorizer_(std::move(colorizer))
    , colorizers_(colorizers)
    , services_(services)
    , glyphImages_(std::make_unique<LazyImageCache>(services.executors.cpu()))
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(16);

    LocalizationManager* localization = &services_.localization;
    // The tab bar reads and writes the current tab through the getter and setter pair. Labels are
    // fetched from localization each time they are asked for, so a language change needs only the
    // relayout and repaint below.
    tabBar_ = makeTabBar<Tab>(
        {[this] { return currentTab_; }, [this](const Tab& tab) { setCurrentTab(tab); }},
        {Tab::color, Tab::icon, Tab::details},
        [localization](const Tab& tab) { return localization->string(key(tab)); },
        TabLabel{ui::systemFont(13), QMarginsF(16, 8, 16, 8), true, 8});
    setLocalizedAccessibleName(*tabBar_, *localization, u"folder_style"_key);
    // The connection uses the tab bar as its context, so it ends when the tab bar is destroyed.
    connect(localization, &LocalizationManager::currentLanguageChanged, tabBar_, [this] {
        tabBar_->updateGeometry();
        tabBar_->update();
    });
    auto* barRow = new QHBoxLayout;
    // The stretches on both sides centre the tab bar.
    barRow->addStretch(1);
    barRow->addWidget(tabBar_);
    barRow->addStretch(1);
    stack->addLayout(barRow);

    content_ = new DropArea(*this);
    auto* contentLayout = new QVBoxLayout(content_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    // Stretch 1: the tab content takes all height the tab bar leaves.
    stack->addWidget(content_, 1);

    // The custom sub-tab shows a glyph dropped while it is open.
    connect(colorizer_.get(), &ColorizationViewModel::styleChanged, this, [this] {
        // iconTab() is null while another tab is shown, and then nothing is refreshed.
        if (IconTab* tab = iconTab())
            tab->refresh();
    });
    // A change anywhere in the group repaints the pane.
    connect(&colorizers_, &ColorizationModelsGroup::changed, this, [this] { update(); });
    // Builds the widget for the initial value of currentTab_.
    showTab();
}

FolderColorizerView::~FolderColorizerView() = default;

// The same key serves as the tab's label and as its tab view's accessible name.
QString FolderColorizerView::key(Tab tab)
{
    switch (tab) {
    case Tab::color:
        return u"color"_key;
    case Tab::icon:
        return u"icon"_key;
    case Tab::details:
        return u"details"_key;
    }
    return {};
}

bool FolderColorizerView::carriesImage(const QMimeData& data)
{
    // The same test gates dragEnterEvent, dragMoveEvent and handleImageDrop, so a drag the pane
    // showed as accepted is never refused at drop.
    return localImageFile(data) || data.hasImage();
}

void FolderColorizerView::setCurrentTab(Tab tab)
{
    // Choosing the shown tab again does nothing; a null tabView_ still forces a build.
    if (tab == currentTab_ && tabView_)
        return;
    currentTab_ = tab;
    showTab();
    // Repaints the bar so that the selected tab is drawn.
    tabBar_->update();
}

void FolderColorizerView::showTab()
{
    // The tab left behind goes with its state (the icon tab's search text among it).
    ui::discard(tabView_);
    // The icon tab reads and writes the icon through these two accessors instead of being handed
    // the model.
    ColorizationViewModel* model = colorizer_.get();
    switch (currentTab_) {
    case Tab::color:
        tabView_ = new ColorTab(colorizer_, services_.history, services_.localization);
        break;
    case Tab::icon:
        tabView_ = new IconTab(
            {[model] { return model->icon(); }, [model](const std::optional<Icon>& icon) { model->setIcon(icon); }},
            model->folder().name(), services_, glyphImages_.get());
        break;
    case Tab::details:
        tabView_ = new DetailsTab(colorizer_, services_.palettes, services_.localization);
        break;
    }
    // setLocalizedAccessibleName is given the tab's key, the same key its label uses.
    setLocalizedAccessibleName(*tabView_, services_.localization, key(currentTab_));
    content_->layout()->addWidget(tabView_);
    // A tab built in the middle of a drag is dimmed like the one it replaces. When no drag is on,
    // this removes nothing that is there.
    setFileDragging(isFileDragging_);
}

void FolderColorizerView::setFileDragging(bool dragging)
{
    isFileDragging_ = dragging;
    if (dragging) {
        // setGraphicsEffect takes ownership and deletes any effect already set, so repeated enters
        // do not stack dimming.
        auto* dim = new QGraphicsOpacityEffect(tabView_);
        dim->setOpacity(draggingOpacity);
        tabView_->setGraphicsEffect(dim);
    } else if (tabView_) {
        // Passing nullptr removes and deletes the effect.
        tabView_->setGraphicsEffect(nullptr);
    }
    // Only direct children of content_ are searched, so at most one outline exists and a second
    // enter adds none. When there is none, the delete below is given a null pointer and does
    // nothing.
    auto* outline = content_->findChild<DashedOutline*>(QString(), Qt::FindDirectChildrenOnly);
    if (dragging && !outline)
        new DashedOutline(content_, outlineInset, 0.2);
    else if (!dragging)
        delete outline;
}

bool FolderColorizerView::handleImageDrop(const QMimeData& data)
{
    // Nothing is started for a drag without an image.
    if (!carriesImage(data))
        return false;
    // The drag's data is read here, during the event on the GUI thread; the pool task gets only
    // this copy.
    const DroppedImage dropped = takeDroppedImage(data);
    auto promise = std::make_shared<QPromise<Result<std::optional<Icon>>>>();
    // The watcher is parented to the view model rather than to the pane, so it lives as long as
    // the model the load writes to.
    auto* watcher = new QFutureWatcher<Result<std::optional<Icon>>>(colorizer_.get());
    // The load holds the view model until it ends, also when the pane goes first.
    connect(watcher, &QFutureWatcherBase::finished, colorizer_.get(),
            [watcher, model = colorizer_, pane = QPointer<FolderColorizerView>(this)] {
                const Result<std::optional<Icon>> loaded = watcher->result();
                watcher->deleteLater();
                // A failure is only logged. An empty optional (an image that is no glyph) leaves
                // the icon unchanged.
                if (!loaded)
                    log::print(QStringLiteral("Error loading dropped icon: ") + loaded.error());
                else if (*loaded)
                    model->setIcon(*loaded);
                // The QPointer is null once the pane is gone, and then the signal is skipped.
                if (pane)
                    Q_EMIT pane->imageDropFinished();
            });
    // The future is watched before the task is queued, so the task cannot finish before anything
    // listens.
    watcher->setFuture(promise->future());
    promise->start();
    // The task holds copies of `dropped` and the promise, nothing of the pane.
    services_.executors.io().start([dropped, promise] {
        promise->addResult(loadDroppedIcon(dropped));
        promise->finish();
    });
    return true;
}

QWidget* FolderColorizerView::tabContent() const
{
    return content_;
}

// Each of these accessors returns null while the current tab is of another kind.
ColorTab* FolderColorizerView::colorTab() const
{
    return qobject_cast<ColorTab*>(tabView_);
}

IconTab* FolderColorizerView::iconTab() const
{
    return qobject_cast<IconTab*>(tabView_);
}

DetailsTab* FolderColorizerView::detailsTab() const
{
    return qobject_cast<DetailsTab*>(tabView_);
}

} // namespace pigmo
