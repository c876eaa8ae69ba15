/*
 * Builds the editor's icon tab: a sub-tab bar over a stacked layout holding a suggestions page, a
 * search page and the custom image view. Every glyph grid reads the chosen glyph through
 * `selectedIcon_` and reports a click through `chosen`. A click writes the binding and then asks
 * every grid to re-mark its cell. The suggestions page is emptied and refilled from the keyword
 * index and `recent_` whenever it is shown, the index changes or the history log changes. The
 * search grid is refilled whenever the text or library changes. `searchText_`, `library_`,
 * `topTab_` and `recent_` are the state these paths share.
 */
#include "ui/editor/IconTab.h"

#include "base/Executors.h"
#include "catalogue/IconsModel.h"
#include "services/LocalizationManager.h"
#include "smart/SmartIconService.h"
#include "storage/ColorizationHistoryStore.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/PaletteView.h"
#include "ui/controls/SearchBar.h"
#include "ui/controls/WidgetRemoval.h"
#include "ui/editor/CustomIconView.h"
#include "ui/editor/GlyphGrid.h"
#include "ui/editor/LazyImageCache.h"
#include "ui/editor/TabLabel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QSet>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace pigmo {
namespace {

// Made when asked, never before the application: a font made earlier resolves to another family than the
// one it is drawn in, and the labels would be measured too small.
TabLabel subTabLook()
{
    return {ui::systemFont(13, QFont::Medium), QMarginsF(0, 2, 6, 2)};
}

// A bar aligned to the leading edge of the full width, padded 16 points left and right.
QWidget* leadingRow(QWidget* content)
{
    // The stretch after the content takes all spare width, so the content keeps its own width at
    // the row's leading side.
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 0, 16, 0);
    layout->addWidget(content);
    layout->addStretch(1);
    return row;
}

QList<Icon> iconsOf(const QList<SmartIconService::IconMatch>& matches)
{
    // Keeps the order the service returned the matches in.
    QList<Icon> icons;
    icons.reserve(matches.size());
    for (const auto& match : matches)
        icons.append(match.icon);
    return icons;
}

} // namespace

// `ownCache_` is declared before `cache_`, so it is already made when `cache_` reads
// `ownCache_.get()`; a cache given by the caller leaves `ownCache_` empty and is not owned.
IconTab::IconTab(Binding<std::optional<Icon>> selectedIcon, QString folderName, const EditorServices& services,
                 LazyImageCache* imageCache, QWidget* parent)
    : QWidget(parent)
    , selectedIcon_(std::move(selectedIcon))
    , folderName_(std::move(folderName))
    , services_(services)
    , ownCache_(imageCache ? nullptr : std::make_unique<LazyImageCache>(services.executors.cpu()))
    , cache_(imageCache ? imageCache : ownCache_.get())
{
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(12);

    LocalizationManager* localization = &services_.localization;
    // The bar reads and writes `topTab_` through the getter and setter pair, and asks for each
    // label when it draws, so a repaint after a language switch shows the new strings.
    subTabBar_ = makeTabBar<TopTab>(
        {[this] { return topTab_; }, [this](const TopTab& tab) { setTopTab(tab); }},
        {TopTab::suggested, TopTab::search, TopTab::custom},
        [localization](const TopTab& tab) { return localization->string(key(tab)); }, subTabLook());
    setLocalizedAccessibleName(*subTabBar_, *localization, u"icon"_key);
    // New labels can have other widths, so the bar is measured again as well as repainted.
    connect(localization, &LocalizationManager::currentLanguageChanged, subTabBar_, [this] {
        subTabBar_->updateGeometry();
        subTabBar_->update();
    });
    stack->addWidget(leadingRow(subTabBar_));

    // In the tab before any page goes in: a page shown without a parent would open a window of its own.
    pages_ = new QStackedLayout;
    stack->addLayout(pages_, 1);
    // `makeSuggestedPage` sets `suggestions_`, and `makeSearchPage` sets `searchBar_`,
    // `libraryBar_`, `searchGrid_` and `resultsAnnouncement_`; both must run before
    // `updateSearchGrid` and `showTopTab` below use them.
    suggestedPage_ = makeSuggestedPage();
    searchPage_ = makeSearchPage();
    customView_ = new CustomIconView(selectedIcon_, *localization);
    pages_->addWidget(suggestedPage_);
    pages_->addWidget(searchPage_);
    pages_->addWidget(customView_);

    // When the log is not loaded, `recent_` stays empty until the store signals a changed log and
    // `updateRecent` fills it.
    if (services_.history.chronologicalLogLoaded())
        recent_ = recentIcons(services_.history.chronologicalLog());
    else
        services_.history.loadChronologicalLogInBackground();
    connect(&services_.history, &ColorizationHistoryStore::chronologicalLogChanged, this, &IconTab::updateRecent);

    // Queued from the index's worker thread: a search or suggestions asked before the index was ready (a
    // first start, a language switch) are asked again.
    connect(&services_.smartIcons, &SmartIconService::indexReady, this, &IconTab::showNewIndex);

    // With no search text and `library_` at its default, this fills the search grid with the whole
    // Lucide catalogue; `showTopTab` then builds the suggestions, since `topTab_` starts on them.
    updateSearchGrid();
    showTopTab();
}

IconTab::~IconTab() = default;

QString IconTab::key(TopTab tab)
{
    // Each case returns a localization key; a value outside the enum gives an empty key.
    switch (tab) {
    case TopTab::suggested:
        return u"suggested"_key;
    case TopTab::search:
        return u"search"_key;
    case TopTab::custom:
        return u"custom"_key;
    }
    return {};
}

QString IconTab::label(IconLibrary library)
{
    // `custom` has no search sub-tab, so it gets an empty label.
    switch (library) {
    case IconLibrary::lucide:
        return QStringLiteral("Lucide");
    case IconLibrary::sf:
        return QStringLiteral("Symbols");
    case IconLibrary::emoji:
        return QStringLiteral("Emojis");
    case IconLibrary::custom:
        break;
    }
    return {};
}

QList<Icon> IconTab::recentIcons(const QList<HistoryLogEntry>& log)
{
    QList<Icon> recent;
    QSet<QString> names;
    // Walks from the log's end, so the newest entry comes first, and stops once `recentLimit`
    // glyphs are kept. Entries without a glyph are skipped, and a name already seen is skipped
    // too, so the newest use of a name wins. A log of A, B, A, none, C gives C, A, B.
    for (auto entry = log.crbegin(); entry != log.crend() && recent.size() < recentLimit; ++entry) {
        const std::optional<Icon>& icon = entry->data.icon;
        if (!icon || names.contains(icon->name))
            continue;
        names.insert(icon->name);
        recent.append(*icon);
    }
    return recent;
}

QList<Icon> IconTab::suggestedIcons(LibraryFilter library) const
{
    // An empty folder name asks nothing of the index and yields no suggestions.
    if (folderName_.isEmpty())
        return {};
    return iconsOf(services_.smartIcons.searchIcons(folderName_, suggestionLimit, library, false));
}

QList<Icon> IconTab::searchResults() const
{
    if (searchText_.isEmpty())
        return {};
    // An empty text yields no results; `updateSearchGrid` shows the whole catalogue in that case.
    return iconsOf(services_.smartIcons.searchIcons(searchText_, searchLimit, filterFor(library_), true));
}

void IconTab::setTopTab(TopTab tab)
{
    topTab_ = tab;
    showTopTab();
    // Repaints the bar, since this can be called from code and not only from the bar itself.
    subTabBar_->update();
    // Typing goes into the search at once; a keyboard user moving along the tabs keeps the focus on them.
    if (tab == TopTab::search && !ui::hasKeyboardFocus(*subTabBar_))
        searchBar_->field()->setFocus(Qt::OtherFocusReason);
}

void IconTab::setSearchLibrary(IconLibrary library)
{
    library_ = library;
    libraryBar_->update();
    updateSearchGrid();
}

void IconTab::setSearchText(const QString& text)
{
    // An equal text returns early, so setting it again neither refreshes the bar nor refills the
    // grid or restarts the announcement.
    if (text == searchText_)
        return;
    searchText_ = text;
    searchBar_->refresh();
    updateSearchGrid();
}

void IconTab::refresh()
{
    customView_->refresh();
    showChosenIcon();
}

void IconTab::showNewIndex()
{
    // Only a non-empty text depends on the index; an empty text shows the library's catalogue,
    // which is unchanged by a new index.
    if (!searchText_.isEmpty())
        updateSearchGrid();
    // Suggestions being read by keyboard stay put; they are worked out afresh when next shown.
    const QWidget* focus = QApplication::focusWidget();
    // `rebuildSuggestions` discards every widget of the page, the focused one included, so a
    // keyboard user there would lose their place.
    if (topTab_ == TopTab::suggested && !(focus && suggestedPage_->isAncestorOf(focus)))
        rebuildSuggestions();
}

void IconTab::showChosenIcon()
{
    // Searches all descendants, so the suggestion, recent and search grids are all reached.
    for (GlyphGrid* grid : findChildren<GlyphGrid*>())
        grid->showChosen();
}

void IconTab::showTopTab()
{
    switch (topTab_) {
    case TopTab::suggested:
        rebuildSuggestions(); // worked out afresh each time they are shown
        pages_->setCurrentWidget(suggestedPage_);
        break;
    case TopTab::search:
        pages_->setCurrentWidget(searchPage_);
        break;
    case TopTab::custom:
        // The custom view is brought up to date before it is shown.
        customView_->refresh();
        pages_->setCurrentWidget(customView_);
        break;
    }
}

QScrollArea* IconTab::makeScrollArea(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // its controls take the focus, and it scrolls to them
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Both the viewport and the content are left unfilled, so the tab's own background shows
    // through.
    scroll->viewport()->setAutoFillBackground(false);
    ui::useSlimScrollBar(scroll);
    content->setAutoFillBackground(false);
    scroll->setWidget(content);
    PaletteView::applyBottomFade(scroll);
    return scroll;
}

GlyphGrid* IconTab::makeGrid()
{
    auto* grid = new GlyphGrid(*cache_);
    // The grid calls this each time it needs the chosen glyph, so it always sees the binding's
    // current value and never a copy taken here.
    grid->setChosenIcon([this] { return selectedIcon_.get(); });
    connect(grid, &GlyphGrid::chosen, this, [this](const Icon& icon) {
        selectedIcon_.set(icon);
        // Every grid re-marks its cell, so a cell marked in another grid is cleared as well.
        showChosenIcon();
    });
    return grid;
}

QWidget* IconTab::makeSuggestedPage()
{
    auto* content = new QWidget;
    suggestions_ = new QVBoxLayout(content);
    suggestions_->setContentsMargins(12, 4, 12, 40);
    suggestions_->setSpacing(16);
    return makeScrollArea(content);
}

void IconTab::addSection(const QString& titleKey, const QList<Icon>& icons, GlyphGrid** grid)
{
    auto* section = new QWidget;
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* caption = new LocalizedText(services_.localization, titleKey);
    caption->setFont(ui::systemFont(11, QFont::Medium));
    caption->setContentsMargins(4, 0, 0, 0);
    caption->setForeground(ui::primary(0.25));
    layout->addWidget(caption);
    *grid = makeGrid();
    setLocalizedAccessibleName(**grid, services_.localization, titleKey); // named as its section
    (*grid)->setIcons(icons);
    layout->addWidget(*grid, 0, Qt::AlignLeft);
    suggestions_->addWidget(section);
}

void IconTab::rebuildSuggestions()
{
    // `takeAt(0)` yields each item until the layout is empty, the trailing stretch included; the
    // member pointers are cleared after, because their widgets are gone.
    while (QLayoutItem* item = suggestions_->takeAt(0)) {
        ui::discard(item->widget());
        delete item;
    }
    lucideGrid_ = emojiGrid_ = symbolGrid_ = recentGrid_ = nullptr;
    noSuggestions_ = nullptr;
    // Sections go in a fixed order: Lucide, emojis, symbols, then the no-suggestions message when
    // all three are empty, then the recent glyphs last. An empty folder name thus shows the
    // message above any recent glyphs.
    const QList<Icon> lucide = suggestedIcons(LibraryFilter::lucide);
    const QList<Icon> emoji = suggestedIcons(LibraryFilter::emoji);
    const QList<Icon> symbols = suggestedIcons(LibraryFilter::sf);
    if (!lucide.isEmpty())
        addSection(u"library_lucide"_key, lucide, &lucideGrid_);
    if (!emoji.isEmpty())
        addSection(u"library_emojis"_key, emoji, &emojiGrid_);
    if (!symbols.isEmpty())
        addSection(u"library_sf_symbols"_key, symbols, &symbolGrid_);
    if (lucide.isEmpty() && emoji.isEmpty() && symbols.isEmpty()) {
        auto* message = new LocalizedText(services_.localization, u"no_suggested_icon"_key);
        message->setFont(ui::systemFont(12));
        message->setWordWrap(true);
        message->setContentsMargins(4, 20, 0, 30);
        message->setForeground(ui::primary(0.25));
        suggestions_->addWidget(message);
        noSuggestions_ = message;
    }
    if (!recent_.isEmpty())
        addSection(u"recently_used"_key, recent_, &recentGrid_);
    // The stretch keeps the sections packed at the top of the scroll area.
    suggestions_->addStretch(1);
}

GlyphGrid* IconTab::suggestionGrid(LibraryFilter library) const
{
    switch (library) {
    case LibraryFilter::lucide:
        return lucideGrid_;
    case LibraryFilter::emoji:
        return emojiGrid_;
    case LibraryFilter::sf:
        return symbolGrid_;
    // `all` has no grid of its own, so it returns nullptr.
    case LibraryFilter::all:
        break;
    }
    return nullptr;
}

QWidget* IconTab::makeSearchPage()
{
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    searchBar_ = new SearchBar({[this] { return searchText_; }, [this](const QString& text) { setSearchText(text); }},
                               u"search_icon"_key, services_.localization);
    auto* barRow = new QWidget;
    auto* barLayout = new QHBoxLayout(barRow);
    barLayout->setContentsMargins(16, 0, 16, 0);
    barLayout->addWidget(searchBar_);
    layout->addWidget(barRow);

    // The search sub-tabs run Lucide, Symbols, Emojis, and their labels are never translated.
    libraryBar_ = makeTabBar<IconLibrary>(
        {[this] { return library_; }, [this](const IconLibrary& library) { setSearchLibrary(library); }},
        {IconLibrary::lucide, IconLibrary::sf, IconLibrary::emoji},
        [](const IconLibrary& library) { return label(library); }, subTabLook());
    setLocalizedAccessibleName(*libraryBar_, services_.localization, u"search_icon"_key);
    layout->addWidget(leadingRow(libraryBar_));

    auto* content = new QWidget;
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(12, 4, 12, 40);
    searchGrid_ = makeGrid();
    contentLayout->addWidget(searchGrid_, 0, Qt::AlignLeft);
    contentLayout->addStretch(1);
    searchScroll_ = makeScrollArea(content);
    layout->addWidget(searchScroll_, 1);
    // Every change restarts the single-shot timer, so a count is spoken only after 600 ms without
    // typing. Keys at 0, 200 and 500 ms give one announcement at 1100 ms.
    resultsAnnouncement_ = new QTimer(this);
    resultsAnnouncement_->setSingleShot(true);
    resultsAnnouncement_->setInterval(resultsAnnouncementDelayMs);
    connect(resultsAnnouncement_, &QTimer::timeout, this, [this] {
        // The count is read from the grid as it stands when the timer fires.
        const int results = searchGrid_->count();
        ui::announce(*this, results == 0 ? services_.localization.string(u"no_search_results"_key)
                                         : services_.localization.string(u"search_results"_key, results));
    });
    return page;
}

void IconTab::updateSearchGrid()
{
    ui::setAccessibleNameOf(*searchGrid_, label(library_)); // named as the library it shows
    // An empty text shows the library's whole catalogue. Any other text shows its search results,
    // and only those are announced; clearing the text stops the timer, so a count for an earlier
    // text is never spoken.
    searchGrid_->setIcons(searchText_.isEmpty() ? services_.icons.icons(library_) : searchResults());
    if (searchText_.isEmpty())
        resultsAnnouncement_->stop();
    else
        resultsAnnouncement_->start();
}

void IconTab::updateRecent()
{
    recent_ = recentIcons(services_.history.chronologicalLog());
    // Recomputed at once, but the page is rebuilt only while it is shown; otherwise `showTopTab`
    // rebuilds it when it is next opened.
    if (topTab_ == TopTab::suggested)
        rebuildSuggestions();
}

} // namespace pigmo
