/*
 * Builds the automation part of the settings: a launch-at-login card and a folder-watcher card.
 * The constructor builds both cards, then ties the watcher and full-disk-access signals to
 * refresh, which sets what is visible, enabled and checked from the services' current state, and
 * to rebuildChips, which replaces one chip per watched directory while keeping the add button last
 * in the flow. Switch clicks only forward the wish to a service; the displayed state comes back
 * through the services' change signals. addFolder runs a modal directory dialog and hands the
 * chosen folder to the watcher service, whose watchedDirectoriesChanged signal is what rebuilds
 * the chips.
 */
#include "ui/settings/AutomationSection.h"

#include "fulldiskaccess/FDAPermissionManager.h"
#include "services/FolderWatcherService.h"
#include "services/LaunchAtLoginManager.h"
#include "services/LocalizationManager.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/FlowLayout.h"
#include "ui/controls/LocalizedText.h"
#include "ui/controls/SymbolView.h"
#include "ui/controls/TextTint.h"
#include "ui/controls/ToggleSwitch.h"
#include "ui/controls/WidgetRemoval.h"
#include "ui/settings/SettingsMenu.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace pigmo {
namespace {

// Shared warning colour: the failure and watch-limit captions, the access warning's tint (at alpha
// 26 of 255) and its button all derive from it.
const QColor orange(255, 149, 0);

// A widget painting a rounded fill behind its layout.
class FilledBox : public QWidget {
public:
    // A negative radius means half the current height, which makes a pill; rebuildChips passes -1
    // for its chips, buildWarning a fixed 8.
    FilledBox(ui::ThemeColor fill, double radius)
        : fill_(std::move(fill))
        , radius_(radius)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Worked per paint so the pill follows resizing: a chip 28 px high gets radius 14.
        const double radius = radius_ < 0 ? height() / 2.0 : radius_;
        // The fill is resolved from this box at each paint rather than once at construction.
        painter.fillPath(ui::continuousRoundedRect(QRectF(rect()), radius), fill_(*this));
    }

private:
    ui::ThemeColor fill_;
    double radius_;
};

// A caption in the warning colour, hidden until shown.
LocalizedText* warningCaption(LocalizationManager& localization, const QString& key)
{
    auto* text = new LocalizedText(localization, key);
    text->setFont(ui::textFont(ui::TextStyle::caption));
    text->setWordWrap(true);
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, orange);
    text->setPalette(palette);
    // Callers decide when it appears: launchFailure_ on a refused change, watchLimit_ from
    // refresh.
    text->hide();
    return text;
}

// A card holding a column (`spacing` between children) whose first row is a switch with its title.
std::pair<QVBoxLayout*, ToggleSwitch*> switchCard(SettingsCard* card, LocalizationManager& localization,
                                                  const QString& titleKey, int spacing)
{
    // The column becomes the card's own layout; the caller appends more rows below the switch row
    // through the returned pointer.
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(spacing);
    auto* row = new QHBoxLayout;
    auto* title = new LocalizedText(localization, titleKey);
    title->setFont(ui::systemFont(13, QFont::DemiBold));
    ui::setTextOpacity(*title, 0.5);
    row->addWidget(title);
    row->addStretch(1);
    auto* toggle = new ToggleSwitch;
    // Named now and again on every language change, since the title's text changes with the
    // language; the connection's context is the toggle, so it ends when the toggle is destroyed.
    ui::setAccessibleNameOf(*toggle, title->text());
    QObject::connect(&localization, &LocalizationManager::currentLanguageChanged, toggle,
                     [toggle, title] { ui::setAccessibleNameOf(*toggle, title->text()); });
    row->addWidget(toggle);
    column->addLayout(row);
    return {column, toggle};
}

// Shows only the folder's name: "/Users/a/Pictures/" is cleaned to "/Users/a/Pictures" and gives
// "Pictures"; for "/" the name is empty, so the whole path "/" is returned.
QString lastComponent(const QString& path)
{
    const QString name = QFileInfo(QDir::cleanPath(path)).fileName();
    return name.isEmpty() ? path : name;
}

} // namespace

// The cards are built before the connections and the first sync, so every member that refresh and
// rebuildChips touch already exists.
AutomationSection::AutomationSection(SettingsServices services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildLaunchCard());
    column->addWidget(buildWatcherCard());

    // State changes (enabled, watch limit, disk access) only re-run refresh; only a change of the
    // directory list rebuilds the chips.
    connect(&services_.folderWatcher, &FolderWatcherService::isEnabledChanged, this, &AutomationSection::refresh);
    connect(&services_.folderWatcher, &FolderWatcherService::watchedDirectoriesChanged, this,
            &AutomationSection::rebuildChips);
    connect(&services_.folderWatcher, &FolderWatcherService::isAtWatchLimitChanged, this, &AutomationSection::refresh);
    connect(&services_.fullDiskAccess, &FDAPermissionManager::hasFullDiskAccessChanged, this,
            &AutomationSection::refresh);
    // Signals report only later changes, so the current list and state are applied once here.
    rebuildChips();
    refresh();
}

QWidget* AutomationSection::buildLaunchCard()
{
    LaunchAtLoginManager& launch = services_.launchAtLogin;
    auto* card = new SettingsCard;
    QVBoxLayout* column = nullptr;
    std::tie(column, launchSwitch_) = switchCard(card, services_.localization, u"launch_at_login"_key, 6);
    launchSwitch_->setChecked(launch.isEnabled());
    launchFailure_ = warningCaption(services_.localization, u"launch_at_login_failed"_key);
    column->addWidget(launchFailure_);

    // The switch shows what the registration really is after each change; a refused change says so.
    connect(launchSwitch_, &QAbstractButton::clicked, this, [this, &launch](bool wanted) {
        // A caption left from an earlier refusal is hidden before each new attempt.
        launchFailure_->hide();
        launch.setEnabled(wanted);
    });
    connect(&launch, &LaunchAtLoginManager::isEnabledChanged, launchSwitch_, &QAbstractButton::setChecked);
    connect(&launch, &LaunchAtLoginManager::changeFailed, launchFailure_, &QWidget::show);
    return card;
}

QWidget* AutomationSection::buildWatcherCard()
{
    auto* card = new SettingsCard;
    QVBoxLayout* column = nullptr;
    // The click forwards the wish only; refresh sets the switch back from the service's isEnabled.
    std::tie(column, watcherSwitch_) = switchCard(card, services_.localization, u"auto_colorize"_key, 12);
    connect(watcherSwitch_, &QAbstractButton::clicked, this,
            [this](bool on) { services_.folderWatcher.setEnabled(on); });

    // The access warning sits between the switch row and the folder chips; refresh shows it only
    // while access is missing.
    column->addWidget(warning_ = buildWarning());

    folders_ = new QWidget;
    // Chips wrap across lines with 6 px between them; folders_ holds them and is hidden by refresh
    // unless access is granted and watching is on.
    flow_ = new FlowLayout(6, folders_);
    flow_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(folders_);
    // Made once and kept for the section's lifetime; rebuildChips takes it out and puts it back
    // after the chips.
    addButton_ = new PlainButton;
    addButton_->setBackground(ui::primary(0.08), 1000);
    auto* face = new QHBoxLayout(addButton_);
    face->setContentsMargins(10, 6, 10, 6);
    face->setSpacing(4);
    face->addWidget(new SymbolView(QStringLiteral("plus"), 11, ui::primary(0.6)), 0, Qt::AlignVCenter);
    auto* addText = new LocalizedText(services_.localization, u"add_folder"_key);
    addText->setFont(ui::textFont(ui::TextStyle::caption));
    ui::setTextOpacity(*addText, 0.6);
    face->addWidget(addText, 0, Qt::AlignVCenter);
    addButton_->makeChildrenTransparent();
    setLocalizedAccessibleName(*addButton_, services_.localization, u"add_folder"_key);
    connect(addButton_, &QAbstractButton::clicked, this, &AutomationSection::addFolder);

    caption_ = new LocalizedText(services_.localization, u"auto_colorize_caption"_key);
    caption_->setFont(ui::textFont(ui::TextStyle::caption));
    caption_->setWordWrap(true);
    ui::setTextOpacity(*caption_, 0.5);
    column->addWidget(caption_);
    // Shown by refresh only when access is granted, watching is on and the service reports its
    // watch limit.
    watchLimit_ = warningCaption(services_.localization, u"watch_limit_reached"_key);
    column->addWidget(watchLimit_);
    return card;
}

QWidget* AutomationSection::buildWarning()
{
    // Orange at alpha 26 behind the row, with 8 px corners.
    auto* warning = new FilledBox(ui::fixedColor(QColor(orange.red(), orange.green(), orange.blue(), 26)), 8);
    auto* row = new QHBoxLayout(warning);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(8);
    row->addWidget(new SymbolView(QStringLiteral("exclamationmark.triangle.fill"), 14, ui::fixedColor(orange)), 0,
                   Qt::AlignVCenter);
    auto* text = new LocalizedText(services_.localization, u"full_disk_access_required"_key);
    text->setFont(ui::textFont(ui::TextStyle::caption));
    text->setWordWrap(true);
    ui::setTextOpacity(*text, 0.5);
    row->addWidget(text, 1, Qt::AlignVCenter);
    openSettings_ = new PlainButton;
    openSettings_->setBackground(ui::fixedColor(orange), 5);
    auto* face = new QHBoxLayout(openSettings_);
    face->setContentsMargins(8, 3, 8, 3);
    auto* title = new LocalizedText(services_.localization, u"open_settings"_key);
    title->setFont(ui::textFont(ui::TextStyle::caption));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(palette);
    face->addWidget(title);
    openSettings_->makeChildrenTransparent();
    setLocalizedAccessibleName(*openSettings_, services_.localization, u"open_settings"_key);
    row->addWidget(openSettings_, 0, Qt::AlignVCenter);
    // Monitoring starts after the system settings are opened, so a later change of access can
    // arrive through hasFullDiskAccessChanged, which re-runs refresh.
    connect(openSettings_, &QAbstractButton::clicked, this, [this] {
        FDAPermissionManager::openSystemSettings();
        services_.fullDiskAccess.startMonitoring();
    });
    return warning;
}

PlainButton* AutomationSection::removeButton(QWidget* chip)
{
    // A chip holds one PlainButton, its remove button, so the first one found is it.
    return chip->findChild<PlainButton*>();
}

void AutomationSection::rebuildChips()
{
    // std::exchange empties chips_ before the old chips are discarded, so the list never points at
    // a discarded widget.
    for (QWidget* chip : std::exchange(chips_, {}))
        ui::discard(chip);
    // Taken out here and re-added after the loop, so the add button always follows the last chip.
    flow_->removeWidget(addButton_);
    for (const QString& directory : services_.folderWatcher.watchedDirectories()) {
        auto* chip = new FilledBox(ui::primary(0.08), -1);
        // The tooltip carries the full path while the label shows only the last component.
        chip->setToolTip(directory);
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 6, 10, 6);
        row->setSpacing(6);
        row->addWidget(new SymbolView(QStringLiteral("folder.fill"), 11, ui::primary(0.6)), 0, Qt::AlignVCenter);
        auto* name = new QLabel(lastComponent(directory));
        // Plain text so a folder name containing markup characters is shown literally.
        name->setTextFormat(Qt::PlainText);
        name->setFont(ui::textFont(ui::TextStyle::caption));
        ui::setTextOpacity(*name, 0.6);
        row->addWidget(name, 0, Qt::AlignVCenter);
        auto* remove = new PlainButton;
        auto* face = new QHBoxLayout(remove);
        face->setContentsMargins(0, 0, 0, 0);
        face->addWidget(new SymbolView(QStringLiteral("xmark.circle.fill"), 12, ui::primary(0.4)));
        remove->makeChildrenTransparent();
        // Named by the localized remove text, a space and the folder's shown name, so each remove
        // button differs for a screen reader.
        ui::setAccessibleNameOf(*remove, services_.localization.string(u"remove_folder"_key) + u' ' + name->text());
        connect(remove, &QAbstractButton::clicked, this,
                [this, directory] { services_.folderWatcher.removeDirectory(directory); });
        row->addWidget(remove, 0, Qt::AlignVCenter);
        flow_->addWidget(chip);
        chips_.append(chip);
    }
    flow_->addWidget(addButton_);
    // The number of wrapped rows may have changed, so the enclosing layout is told to re-measure.
    folders_->updateGeometry();
}

void AutomationSection::refresh()
{
    // Without access: warning shown, switch disabled, chips, caption and limit hidden. With access
    // but watching off: only the enabled switch. With both: chips and caption, plus the limit
    // caption when at the limit.
    const bool access = services_.fullDiskAccess.hasFullDiskAccess();
    const bool enabled = services_.folderWatcher.isEnabled();
    watcherSwitch_->setChecked(enabled);
    watcherSwitch_->setEnabled(access);
    warning_->setVisible(!access);
    folders_->setVisible(access && enabled);
    caption_->setVisible(access && enabled);
    watchLimit_->setVisible(access && enabled && services_.folderWatcher.isAtWatchLimit());
}

void AutomationSection::addFolder()
{
    QFileDialog panel(this, services_.localization.string(u"choose_folder_watch"_key), QDir::homePath());
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    // Emitted with the dialog before it runs modally, so a connected receiver can reach it while
    // exec blocks.
    Q_EMIT directoryPanelOpened(&panel);
    // A cancelled dialog changes nothing.
    if (panel.exec() != QDialog::Accepted)
        return;
    const QStringList chosen = panel.selectedFiles();
    // Only the first selected path is handed on, even if more were returned.
    if (!chosen.isEmpty())
        services_.folderWatcher.addDirectory(chosen.first());
}

} // namespace pigmo
