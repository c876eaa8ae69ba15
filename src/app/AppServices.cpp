/*
 * Builds the styling services and the program's services in member-initializer lists, so each
 * service is made in declaration order, after what it uses.
 */
#include "app/AppServices.h"

#include "storage/BundleResources.h"

namespace pigmo {

namespace {

// Runs inside the initializer list so that an at-once build is requested after smartIcons_ exists
// and before history_ is built; the flag it returns only records whether it asked.
bool requestIndex(SmartIconService& index, StylingServices::IndexBuild build)
{
    if (build == StylingServices::IndexBuild::atOnce)
        index.buildIndexIfNeeded();
    return build == StylingServices::IndexBuild::atOnce;
}

} // namespace

StylingServices::StylingServices(IndexBuild build)
    : icons_(BundleResources::directory())
    , smartIcons_(SmartIconService::bundleSources(icons_))
    , indexRequested_(requestIndex(smartIcons_, build))
    , styler_(executors_, history_, attributes_, smartIcons_, folderIcons_)
{
}

// The language manager's callback rebuilds the keyword index, and the watcher gets the access
// check and the styler, both from members built earlier.
AppServices::AppServices()
    : folderLanguages_(localization_.currentLanguage(), [this] { smartIcons().rebuildIndex(); })
    , appearance_(desktopAppearance(colorScheme_))
    , launchAtLogin_(autostartLoginItem())
    , watcher_({[this] { return fullDiskAccess_.hasFullDiskAccess(); }, &styler()})
{
    appearance_.followColorScheme(colorScheme_);
}

AppServices::~AppServices() = default;

} // namespace pigmo
