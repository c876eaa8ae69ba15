// The gallery's pictures of the editor pane (each tab and sub-tab), the preview column with its siblings and
// smart-styling marks, and three frames of the apply overlay.

#include "GalleryScene.h"

#include "catalogue/IconsModel.h"
#include "render/ColorizationService.h"
#include "render/IconImage.h"
#include "services/ColorizationModelsGroup.h"
#include "smart/SmartIconService.h"
#include "ui/editor/ApplyAnimationOverlay.h"
#include "ui/editor/FolderColorizerView.h"
#include "ui/editor/FolderPreviewColumn.h"
#include "ui/editor/IconTab.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPainter>
#include <QVBoxLayout>

namespace pigmo::gallery {
namespace {

// The keyword index, ready (the suggestions need it).
SmartIconService& readyIndex(GalleryContext& c)
{
    SmartIconService& index = c.smartIcons;
    index.buildIndexIfNeeded();
    // The index is shared by every scene through the context; the loop pumps events in 20 ms
    // slices until it reports ready or 60 000 ms pass, and on timeout it is returned unready, so
    // the picture shows whatever suggestions exist by then.
    const QDeadlineTimer deadline(60000);
    while (!index.isReady() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return index;
}

// A pane that owns its group of one folder (the sample folder unless one is given).
QWidget* pane(GalleryContext& c, const std::function<void(FolderColorizerView&)>& state,
              std::shared_ptr<ColorizationViewModel> model = nullptr)
{
    // The holder parents both the group and the view, so deleting the returned widget also frees
    // them; the group lives exactly as long as the picture.
    auto* holder = new QWidget;
    if (!model)
        model = c.sampleFolder();
    // The group starts with no folders and gets the one model appended, so the view below edits
    // exactly that model.
    auto* group = new ColorizationModelsGroup({}, false, c.colorization(), holder);
    group->appendModels({model});
    // The index is readied before the view is constructed, so the view is built against a finished
    // index rather than one still filling in.
    readyIndex(c);
    auto* view = new FolderColorizerView(model, *group, c.editorServices(), holder);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    // The state callback runs last, on a view already in its layout, so tab and sub-tab switches
    // act on the finished pane.
    state(*view);
    return holder;
}

// A history that used more distinct glyphs than the icon tab shows: Lucide ones and two emoji, newest last.
void recordRecentGlyphs(GalleryContext& c)
{
    // Names the catalogue lacks are skipped through the optional, so `used` holds at most the
    // twenty Lucide glyphs.
    QList<Icon> used;
    for (const char* name :
         {"house",  "camera",   "book-open", "briefcase", "film",      "image",          "code",
          "heart",  "star",     "globe",     "plane",     "gamepad-2", "graduation-cap", "shopping-cart",
          "wallet", "calendar", "archive",   "palette",   "leaf",      "coffee"})
        if (std::optional<Icon> icon = c.icons.lucideIcon(QLatin1String(name)))
            used.append(*icon);
    // Every emoji icon equal to either of the two characters is appended, in catalogue order.
    for (const Icon& icon : c.icons.emojisIcons())
        if (icon.emoji == QStringLiteral("📷") || icon.emoji == QStringLiteral("🎧"))
            used.append(icon);
    // Each entry gets a hue 17° past the one before; with all 22 glyphs found, the hues run 0, 17,
    // … 357, so none wraps past 360.
    double hue = 0;
    for (const Icon& icon : used) {
        // Each record is keyed by a path under the home folder ending in the glyph's name, so
        // distinct names give distinct history entries.
        c.history.record(QDir::homePath() + QStringLiteral("/Recent/") + icon.name,
                         ColorizationData{HSL{hue, 70, 55}, 0.6, icon, std::nullopt, IconStyle::vibrant()});
        hue += 17;
    }
}

// A history of tints, one a 30° step of hue apart, newest last.
void recordRecentColours(ColorizationHistoryStore& history)
{
    // Eight entries with hues 10, 40, 70, … 220 (step 7 gives 7·30 + 10), each under its own path
    // `Tinted/0` to `Tinted/7`.
    for (int step = 0; step < 8; ++step)
        history.record(
            QDir::homePath() + QStringLiteral("/Tinted/%1").arg(step),
            ColorizationData{HSL{step * 30.0 + 10, 70, 55}, 0.6, std::nullopt, std::nullopt, IconStyle::vibrant()});
}

// A folder whose glyph is an image the user dropped.
std::shared_ptr<ColorizationViewModel> customImageFolder(GalleryContext& c)
{
    std::shared_ptr<ColorizationViewModel> model = c.sampleFolder();
    // A 240×240 premultiplied canvas cleared to transparent, so only the drawn shapes are opaque.
    QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 180, 40));
    // A 200 px disc inset 20 px on each side, then two small dark ellipses; Qt arc angles are in
    // sixteenths of a degree, so the arc starts at 200° and sweeps 140° across the lower half.
    painter.drawEllipse(QRectF(20, 20, 200, 200));
    painter.setBrush(QColor(40, 40, 60));
    painter.drawEllipse(QRectF(75, 80, 28, 36));
    painter.drawEllipse(QRectF(137, 80, 28, 36));
    painter.setPen(QPen(QColor(40, 40, 60), 12, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawArc(QRectF(65, 90, 110, 90), 200 * 16, 140 * 16);
    // The painter is ended before the image is read, so all painting is finished and the image is
    // no longer an active paint device when handed on.
    painter.end();
    model->setIcon(iconFromCustomImage(image));
    return model;
}

// Nine folders are created under `Projects` in the home folder, including a non-Latin name and a
// dot-prefixed one; `mkpath` also succeeds when a folder already exists, but only the first three
// become the group's folders.
QList<Folder> sampleSiblings()
{
    const QString parent = QDir::homePath() + QStringLiteral("/Projects");
    for (const char* name : {"Music", "Invoices", "Travel", "Archive", "Code", "Photos", "旅行", "Recipes", ".cache"})
        QDir().mkpath(parent + u'/' + QString::fromUtf8(name));
    return {Folder::unchecked(parent + QStringLiteral("/Music")),
            Folder::unchecked(parent + QStringLiteral("/Invoices")),
            Folder::unchecked(parent + QStringLiteral("/Travel"))};
}

QWidget* column(GalleryContext& c)
{
    auto* holder = new QWidget;
    auto* group = new ColorizationModelsGroup(sampleSiblings(), false, c.colorization(), holder);
    // The first sibling gets a glyph and the second a colour, so the column shows an untouched, a
    // glyph-only and a colour-only folder.
    group->models()[0]->setIcon(c.icons.lucideIcon(QStringLiteral("guitar")));
    group->models()[1]->setColor({30, 80, 50});
    // Selecting the first folder before the previews are read lets the selection appear in them.
    group->select(group->models()[0]->folder());
    QList<PreviewData> previews = FolderPreviewColumn::previewsOf(*group);
    // The second and third previews get different smart-styling states, so one picture shows both
    // marks.
    previews[1].smartLoadingState = SmartLoadingState::loading;
    previews[2].smartLoadingState = SmartLoadingState::success;
    const auto none = [] {};
    const auto one = [](const PreviewData&) {};
    // Eleven callbacks, each a no-op, one of them taking a URL list, so controls in the picture do
    // nothing when used.
    auto* view =
        new FolderPreviewColumn({one, one, [](const QList<QUrl>&) {}, none, none, one, one, one, none, none, none},
                                c.localization, c.executors, c.editorServices().shownIcon, holder);
    view->setPreviews(previews);
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view);
    return holder;
}

// `count` indexes the three hues listed, so scenes pass 1 or 3.
QWidget* overlay(int count, ApplyAnimationPhase phase, bool checkmark)
{
    auto* view = new ApplyAnimationOverlay;
    QList<ApplyAnimationItem> items;
    const double hues[] = {200, 30, 140};
    for (int i = 0; i < count; ++i) {
        ApplyAnimationItem item;
        // A failed render becomes an empty image through `value_or`, rather than an empty optional
        // reaching the overlay.
        item.before = ColorizationService::neutralFolderImage().value_or(QImage());
        item.after = ColorizationService::generateIcon(
                         ColorizationData{HSL{hues[i], 80, 50}, 0.7, std::nullopt, std::nullopt, IconStyle::vibrant()})
                         .value_or(QImage());
        // The front card leads; once the badge shows, every card has settled.
        item.phase = i == 0 || checkmark ? phase : ApplyAnimationPhase::rising;
        items.append(item);
    }
    view->setItems(items);
    view->setShowCheckmark(checkmark);
    return view;
}

} // namespace

// Each scene pairs a name and two numbers with a builder that makes its widget from the shared
// gallery context when the scene runs.
QList<GalleryScene> paneScenes()
{
    using Tab = FolderColorizerView::Tab;
    return {
        {QStringLiteral("pane-color"), 400, 560,
         [](GalleryContext& c) {
             // The colours are recorded before the pane is built, so the colour tab reads a
             // history that already holds them.
             recordRecentColours(c.history);
             return pane(c, [](FolderColorizerView& v) { v.setCurrentTab(Tab::color); });
         }},
        {QStringLiteral("pane-details"), 400, 560,
         [](GalleryContext& c) { return pane(c, [](FolderColorizerView& v) { v.setCurrentTab(Tab::details); }); }},
        {QStringLiteral("pane-icon-suggested"), 400, 560,
         [](GalleryContext& c) {
             // The glyph history is recorded first, and the pane edits a folder named "Music"
             // rather than the sample folder.
             recordRecentGlyphs(c);
             return pane(
                 c, [](FolderColorizerView& v) { v.setCurrentTab(Tab::icon); }, c.namedFolder(QStringLiteral("Music")));
         }},
        {QStringLiteral("pane-icon-search-catalogue"), 400, 560,
         [](GalleryContext& c) {
             return pane(c, [](FolderColorizerView& v) {
                 v.setCurrentTab(Tab::icon);
                 v.iconTab()->setTopTab(IconTab::TopTab::search);
                 // The search sub-tab with the emoji library and no search text shows that
                 // library's catalogue.
                 v.iconTab()->setSearchLibrary(IconLibrary::emoji);
             });
         }},
        {QStringLiteral("pane-icon-search-results"), 400, 560,
         [](GalleryContext& c) {
             return pane(c, [](FolderColorizerView& v) {
                 v.setCurrentTab(Tab::icon);
                 v.iconTab()->setTopTab(IconTab::TopTab::search);
                 // A partial word is typed so the grid shows matches rather than the whole
                 // catalogue.
                 v.iconTab()->setSearchText(QStringLiteral("calen"));
             });
         }},
        {QStringLiteral("pane-icon-custom"), 400, 560,
         [](GalleryContext& c) {
             return pane(c, [](FolderColorizerView& v) {
                 v.setCurrentTab(Tab::icon);
                 v.iconTab()->setTopTab(IconTab::TopTab::custom);
             });
         }},
        {QStringLiteral("pane-icon-custom-image"), 400, 560,
         [](GalleryContext& c) {
             // The folder with the drawn image is passed as the pane's model, so the custom tab
             // opens on an image glyph.
             return pane(
                 c,
                 [](FolderColorizerView& v) {
                     v.setCurrentTab(Tab::icon);
                     v.iconTab()->setTopTab(IconTab::TopTab::custom);
                 },
                 customImageFolder(c));
         }},
        {QStringLiteral("column-siblings-loading-success"), 340, 520, [](GalleryContext& c) { return column(c); }},
        {QStringLiteral("overlay-one-rising"), 560, 420,
         [](GalleryContext&) { return overlay(1, ApplyAnimationPhase::rising, false); }},
        {QStringLiteral("overlay-three-crossing"), 560, 420,
         [](GalleryContext&) { return overlay(3, ApplyAnimationPhase::crossing, false); }},
        {QStringLiteral("overlay-three-done"), 560, 420,
         [](GalleryContext&) { return overlay(3, ApplyAnimationPhase::settled, true); }},
    };
}

} // namespace pigmo::gallery
