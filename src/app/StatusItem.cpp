/*
 * Wraps a tray icon and the context menu it owns. The menu's single quit entry emits
 * quitRequested, and a plain click on the icon emits clicked. Visibility is forced off when no
 * tray host is available.
 */
#include "app/StatusItem.h"

#include "storage/BundleResources.h"

#include <QIcon>
#include <QKeySequence>
#include <QMenu>
#include <QSystemTrayIcon>

namespace pigmo {

StatusItem::StatusItem(const QString& quitTitle, QObject* parent)
    : QObject(parent)
    , menu_(std::make_unique<QMenu>())
    , tray_(std::make_unique<QSystemTrayIcon>())
{
    QIcon icon(BundleResources::path(QStringLiteral("images/menu-bar-icon.png")));
    // A null icon is not set, so the tray icon is left without an image.
    if (!icon.isNull()) {
        icon.setIsMask(true); // a monochrome template: the panel may recolour it
        tray_->setIcon(icon);
    }
    tray_->setToolTip(QStringLiteral("Pigmo"));

    quit_ = menu_->addAction(quitTitle);
    quit_->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quit_, &QAction::triggered, this, &StatusItem::quitRequested);
    tray_->setContextMenu(menu_.get());

    connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Only Trigger, the plain click, emits clicked; other activation reasons such as
        // DoubleClick or Context do not.
        if (reason == QSystemTrayIcon::Trigger)
            Q_EMIT clicked();
    });
}

StatusItem::~StatusItem() = default;

bool StatusItem::isAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void StatusItem::setQuitTitle(const QString& quitTitle)
{
    quit_->setText(quitTitle);
}

void StatusItem::setVisible(bool visible)
{
    // Asking to show the icon without a tray host keeps it hidden, so isVisible() then reports
    // false.
    tray_->setVisible(visible && isAvailable());
}

bool StatusItem::isVisible() const
{
    return tray_->isVisible();
}

} // namespace pigmo
