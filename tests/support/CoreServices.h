#pragma once

#include "base/Executors.h"
#include "catalogue/IconsModel.h"
#include "platform/FolderIcons.h"
#include "services/ColorizationViewModel.h"
#include "smart/SmartIconService.h"
#include "storage/BundleResources.h"
#include "storage/ColorizationHistoryStore.h"
#include "storage/ExtendedAttributesManager.h"

namespace pigmo::test {

// The core services one test uses, built in the program's order: the executors, the bundle's glyph catalogues, the
// attribute store, a history store in the test's own data directory, a keyword index over the catalogues and the
// stored folder-name languages (built on request), and the folder icons over the test's icon store. Each test
// builds its own set.
struct CoreServices {
    Executors executors;
    const IconsModel icons{BundleResources::directory()};
    const ExtendedAttributesManager attributes{};
    ColorizationHistoryStore history;
    SmartIconService smartIcons{SmartIconService::bundleSources(icons)};
    FolderIcons folderIcons;

    // What editing models read, writing through `styler` (nullptr: nothing) and timed by `clock`.
    ColorizationServices colorization(FolderStyler* styler = nullptr, Clock& clock = Clock::system())
    {
        return {attributes, history, icons, smartIcons, executors.io(), styler, clock};
    }
};

} // namespace pigmo::test
