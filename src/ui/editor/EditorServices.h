#pragma once

#include "base/Executors.h"
#include "services/ColorizationViewModel.h"

#include <QImage>
#include <QString>

#include <functional>

namespace pigmo {

class ColorizationHistoryStore;
class Executors;
class ExtendedAttributesManager;
class FolderStyler;
class IconsModel;
class LocalizationManager;
class PalettesManager;
class SmartIconService;

// The icon a folder shows in the file managers now (null when none can be read). Reads the disk: called on the
// I/O pool, from any thread.
using ShownIcon = std::function<QImage(const QString& folderPath)>;

// The services the editor's views read and call, handed down by the view that builds them. Every one
// outlives the views.
struct EditorServices {
    LocalizationManager& localization;
    ColorizationHistoryStore& history;
    PalettesManager& palettes;
    const IconsModel& icons;
    SmartIconService& smartIcons;
    const ExtendedAttributesManager& attributes;
    Executors& executors; // the program's pools, for work off the GUI thread
    ShownIcon shownIcon;

    // What the editing models read, writing through `styler` (not owned; nullptr: they write nothing).
    ColorizationServices colorization(FolderStyler* styler = nullptr) const
    {
        return {attributes, history, icons, smartIcons, executors.io(), styler};
    }
};

} // namespace pigmo
