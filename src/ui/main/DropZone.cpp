/*
 * The empty-state page: a hint and a folder-select button centred between two stretches, with a
 * dashed outline over the zone that stays hidden until a drag marks it. setMarked dims the whole
 * zone and shows the outline while folders hover over it.
 */
#include "ui/main/DropZone.h"

#include "ui/Localized.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/TextButton.h"
#include "ui/editor/DashedOutline.h"

#include <QVBoxLayout>

namespace pigmo {

DropZone::DropZone(LocalizationManager& localization, std::function<void()> selectFolders, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("dropZone"));
    auto* zone = new QVBoxLayout(this);
    zone->setSpacing(20);
    // Stretches above and below keep the hint and the button vertically centred.
    zone->addStretch();
    auto* hint = new LocalizedText(localization, u"drag_drop_here"_key);
    hint->setAlignment(Qt::AlignCenter);
    hint->setFont(ui::textFont(ui::TextStyle::title3));
    hint->setForeground(ui::primary(0.4)); // follows the appearance as it changes
    zone->addWidget(hint);
    auto* select = new TextButton(std::move(selectFolders), std::nullopt, QStringLiteral("select_folder"), std::nullopt,
                                  ui::primary(), ui::primary(0.1), false, 12, localization);
    zone->addWidget(select, 0, Qt::AlignHCenter);
    zone->addStretch();
    outline_ = new DashedOutline(this, 20, 0.1);
    outline_->setObjectName(QStringLiteral("dropOutline"));
    // Hidden until setMarked(true) shows it.
    outline_->hide();
}

void DropZone::setMarked(bool marked)
{
    // A marked zone is drawn at 70% opacity under its outline.
    ui::setOpacity(*this, marked ? 0.7 : 1.0);
    outline_->setVisible(marked);
}

} // namespace pigmo
