/*
 * The main window's content: a title bar with a toolbar, a stack of four pages (settings, history,
 * drop zone, editor) and an apply overlay over all of them. route chooses the page from the
 * settings and history flags and from whether the group has folders, then refreshes the editor,
 * announces the page and queues tab ordering; it runs after every change to the group's models,
 * the current folder, the flags or the pages. Folders come in by drop, dialog, history or
 * showFolders into colorizers_, whose signals lead back to route. applyAll starts an
 * ApplySequencer sequence and an ApplyJob tied to that sequence's generation, and finishApply
 * hands the outcome to the sequencer, announces it and ends loading. Saved designs show the bottom
 * bar's success badge for a fixed time.
 */
#include "ui/main/MainView.h"

#include "catalogue/IconsModel.h"
#include "services/ApplyJob.h"
#include "services/LocalizationManager.h"
#include "services/PalettesManager.h"
#include "smart/SmartIconService.h"
#include "storage/ColorizationHistoryStore.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/MainToolbar.h"
#include "ui/controls/TabOrder.h"
#include "ui/controls/WidgetRemoval.h"
#include "ui/editor/FolderColorizerView.h"
#include "ui/editor/PillButton.h"
#include "ui/history/HistoryView.h"
#include "ui/main/ApplySequencer.h"
#include "ui/main/BottomBar.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMimeData>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace pigmo {
namespace {

} // namespace

// Each folder is paired with the cause at the same index, and a missing or empty cause leaves the
// name bare. For example, folders A and B with causes ["denied"] give "A (denied)" and "B".
QStringList namesWithCauses(const QList<Folder>& folders, const QStringList& causes)
{
    QStringList named;
    for (qsizetype index = 0; index < folders.size(); ++index) {
        const QString cause = causes.value(index);
        named.append(cause.isEmpty() ? folders[index].name()
                                     : QStringLiteral("%1 (%2)").arg(folders[index].name(), cause));
    }
    return named;
}

namespace {

QList<Folder> droppedFolders(const QMimeData* mime)
{
    // Null data or data without URLs gives no folders; otherwise Folder::fromUrls decides which
    // URLs count as folders.
    return mime && mime->hasUrls() ? Folder::fromUrls(mime->urls()) : QList<Folder>();
}

} // namespace

MainView::MainView(const QList<Folder>& folders, bool fileAboutToBeDropped, FolderStyler* styler,
                   const EditorServices& services, QWidget* parent)
    : MainView(std::make_unique<ColorizationModelsGroup>(folders, true, services.colorization(styler)), services,
               parent)
{
    // Runs after the delegated constructor, because the drop zone it marks exists only once
    // buildLayout has run.
    setFileAboutToBeDropped(fileAboutToBeDropped);
}

MainView::MainView(ScreenshotScenario scenario, const EditorServices& services, QWidget* parent)
    : MainView(ScreenshotSceneBuilder::buildGroup(scenario, services), services, parent)
{
}

MainView::MainView(std::unique_ptr<ColorizationModelsGroup> colorizers, const EditorServices& services, QWidget* parent)
    : QWidget(parent)
    , services_(services)
    , colorizers_(std::move(colorizers))
    , dialogs_(*this, services.localization)
    , designSaver_(*this, services.localization, dialogs_)
{
    connect(&dialogs_, &WindowDialogs::panelOpened, this, &MainView::directoryPanelOpened);
    connect(&dialogs_, &WindowDialogs::questionOpened, this, &MainView::questionOpened);
    // The widgets must exist before the group's signals can route to them.
    buildLayout(services);
    connect(colorizers_.get(), &ColorizationModelsGroup::modelsChanged, this, &MainView::route);
    connect(colorizers_.get(), &ColorizationModelsGroup::currentIndexChanged, this, &MainView::route);
    connect(colorizers_.get(), &ColorizationModelsGroup::changed, this, [this] {
        // Previews are rebuilt on each change only while they can be seen.
        if (editor_->previewColumn()->isVisible() || page() == Page::editor)
            editor_->previewColumn()->setPreviews(FolderPreviewColumn::previewsOf(*colorizers_));
    });
    connect(this, &MainView::pigmoTestApplyAnimation, this, &MainView::playTestApplyAnimation);
    // The first route picks the opening page; announceRoute stays silent for that page.
    route();
}

MainView::~MainView() = default;

QList<Folder> MainView::folders() const
{
    QList<Folder> folders;
    for (const ColorizationModelsGroup::Model& model : colorizers_->models())
        folders.append(model->folder());
    return folders;
}

FolderColorizerView* MainView::colorizerView() const
{
    return colorizerView_;
}

std::optional<Folder> MainView::currentFolder() const
{
    if (const ColorizationModelsGroup::Model current = colorizers_->currentModel())
        return current->folder();
    return std::nullopt;
}

// --- Layout and routing

void MainView::buildLayout(const EditorServices& services)
{
    setFixedSize(contentSize);
    setAcceptDrops(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The toolbar reads and sets the settings and history toggles through these getter and setter
    // pairs.
    toolbar_ = new MainToolbar({[this] { return isSettingsOpened_; }, [this](bool v) { setSettingsOpened(v); }},
                               {[this] { return isHistoryOpened_; }, [this](bool v) { setHistoryOpened(v); }},
                               services.localization);
    titleBar_ = new TitleBar(
        toolbar_, [this] { askToDiscard(); }, services.localization, toolbarHeight, this);
    column->addWidget(titleBar_);
    pages_ = new QStackedLayout;
    column->addLayout(pages_, 1);
    settingsPage_ = new QWidget;
    historyPage_ = new QWidget;
    pages_->addWidget(settingsPage_);
    pages_->addWidget(historyPage_);
    dropZone_ = new DropZone(services.localization, [this] { selectFolders(); });
    pages_->addWidget(dropZone_);
    // The preview column's width is contentSize's width × previewShare, truncated to an int.
    editor_ = new EditorPage(*colorizers_,
                             {[this](const Folder& folder) { reset(folder); }, [this] { resetAll(); },
                              [this] { saveDesigns(); }, [this] { applyAll(); }},
                             services, int(contentSize.width() * previewShare));
    pages_->addWidget(editor_);
    // A child of the view drawn over the pages; resizeEvent keeps it covering the whole view.
    overlay_ = new ApplyAnimationOverlay(this);
    overlay_->setStackOffset(20);
    sequencer_ = std::make_unique<ApplySequencer>(*overlay_, services.localization);
}

MainView::Page MainView::page() const
{
    // Settings wins over history, and both win over the content pages. The Page values index the
    // pages[] array in route and the name[] array in announceRoute, in the order settings,
    // history, dropZone, editor.
    if (isSettingsOpened_)
        return Page::settings;
    if (isHistoryOpened_)
        return Page::history;
    return colorizers_->models().isEmpty() ? Page::dropZone : Page::editor;
}

void MainView::setSettingsOpened(bool opened)
{
    isSettingsOpened_ = opened;
    route();
}

// The history page is made when it is first opened: it loads the history in the background then. Each
// opening starts on its first tab, "All changes".
void MainView::setHistoryOpened(bool opened)
{
    // The real history page is made only once; later openings reuse it.
    if (opened && !historyPageSet_) {
        auto* history = new HistoryView(services_.history, services_.localization, services_.executors);
        connect(history, &HistoryView::folderSelected, this, &MainView::openFromHistory);
        setHistoryPage(history);
    }
    auto* history = qobject_cast<HistoryView*>(historyPage_);
    // The tab is reset only on a real opening, not when the history is already open.
    if (opened && !isHistoryOpened_ && history)
        history->setCurrentTab(HistoryView::Tab::chronological);
    isHistoryOpened_ = opened;
    route();
}

void MainView::setSettingsPage(QWidget* page)
{
    replacePage(settingsPage_, page);
    route();
}

void MainView::setHistoryPage(QWidget* page)
{
    replacePage(historyPage_, page);
    historyPageSet_ = true;
    route();
}

// The new page takes the old one's place in the stack, so that the stack lays it out and shows it only when
// it is current; the old page goes once its pending events are delivered.
void MainView::replacePage(QWidget*& slot, QWidget* page)
{
    // The new page is inserted at the old page's index before the old one is removed, so the stack
    // order does not change.
    pages_->insertWidget(pages_->indexOf(slot), page);
    pages_->removeWidget(slot);
    slot->hide();
    slot->deleteLater();
    slot = page;
}

void MainView::route()
{
    const Page shown = page();
    // Focus is remembered only when going from a content page to settings or history, so that
    // Escape can bring it back; moving between settings and history keeps the earlier focus.
    const bool leavingContent =
        announcedPage_ && (*announcedPage_ == Page::dropZone || *announcedPage_ == Page::editor);
    if (leavingContent && (shown == Page::settings || shown == Page::history))
        focusBeforePage_ = isAncestorOf(QApplication::focusWidget()) ? QApplication::focusWidget() : nullptr;
    QWidget* const pages[] = {settingsPage_, historyPage_, dropZone_, editor_};
    pages_->setCurrentWidget(pages[int(shown)]);
    // The back button shows only on the editor, which is the only content page with folders.
    titleBar_->backButton()->setVisible(!isSettingsOpened_ && !isHistoryOpened_ && !colorizers_->models().isEmpty());
    toolbar_->refresh();
    if (shown == Page::editor)
        refreshEditor();
    // The drop mark depends on the page, so it is worked out again after each route.
    setFileAboutToBeDropped(fileAboutToBeDropped_);
    announceRoute(shown);
    orderTabsSoon();
}

// Once the widgets of this turn of the event loop are made: rows and panes come and go in batches.
void MainView::orderTabsSoon()
{
    // exchange returns the earlier flag, so only the first call in a turn of the event loop
    // schedules the ordering.
    if (std::exchange(tabOrderDue_, true))
        return;
    QTimer::singleShot(0, this, [this] {
        tabOrderDue_ = false;
        ui::orderTabsAsRead(*this);
    });
}

void MainView::focusFirstControl()
{
    ui::orderTabsAsRead(*this);
    // Walks the focus chain round from this view and focuses the first descendant that is visible,
    // enabled and reachable by Tab; the loop stops when the chain comes back to the view or ends.
    for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (isAncestorOf(next) && next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
            next->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void MainView::keyPressEvent(QKeyEvent* event)
{
    // Escape is handled here only while settings or history are open; otherwise the key goes to
    // the base class.
    if (event->key() != Qt::Key_Escape || !(isSettingsOpened_ || isHistoryOpened_))
        return QWidget::keyPressEvent(event);
    isSettingsOpened_ = false;
    isHistoryOpened_ = false;
    route();
    // Focus goes back to the remembered control if it is still visible, else to the first control.
    if (focusBeforePage_ && focusBeforePage_->isVisible()) {
        focusBeforePage_->setFocus(Qt::OtherFocusReason);
        ui::noteKeyboardNavigation(*focusBeforePage_);
    } else {
        focusFirstControl();
    }
}

// Folders arriving in the editor are said with their number; another page shown, with its name. The page the
// window opens on is not said: the window's own title is.
void MainView::announceRoute(Page shown)
{
    const qsizetype folders = colorizers_->models().size();
    // The change in folder count since the last announcement. For example, 2 announced and 5 now
    // gives 3; a removal gives a negative number and nothing is said about the count.
    const qsizetype added = folders - std::exchange(announcedFolders_, folders);
    const bool opened = announcedPage_.has_value();
    const bool changed = announcedPage_ != shown;
    announcedPage_ = shown;
    if (shown == Page::editor && added > 0)
        return ui::announce(*this, services_.localization.string(u"folders_added"_key, added));
    // The first route and a route to the same page say nothing.
    if (!opened || !changed)
        return;
    const QString name[] = {u"settings"_key, u"history"_key, u"home"_key, u"folder_style"_key};
    ui::announce(*this, services_.localization.string(name[int(shown)]));
}

// Shows the current folder's pane (rebuilt only when the current folder changed) and the previews.
void MainView::refreshEditor()
{
    editor_->previewColumn()->setPreviews(FolderPreviewColumn::previewsOf(*colorizers_));
    editor_->bottomBar()->setFolderCount(int(colorizers_->models().size()));
    const ColorizationModelsGroup::Model current = colorizers_->currentModel();
    editor_->pane()->setVisible(bool(current));
    // The same model with a view already built keeps the pane as it is.
    if (current == shownModel_.lock() && colorizerView_)
        return;
    // The old view is discarded before the new one takes the pane.
    ui::discard(colorizerView_);
    colorizerView_ = nullptr;
    shownModel_ = current;
    if (!current)
        return;
    colorizerView_ = new FolderColorizerView(current, *colorizers_, services_);
    editor_->showEditor(colorizerView_);
    // Applies the current loading state to the new view, so it is dimmed and ignores clicks while
    // an apply runs.
    setLoading(isLoading_);
}

void MainView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
}

// --- The drop zone and folders coming in

void MainView::setFileAboutToBeDropped(bool hovering)
{
    fileAboutToBeDropped_ = hovering;
    // Marked only while the drop zone is the page shown.
    dropZone_->setMarked(hovering && page() == Page::dropZone);
}

void MainView::dragEnterEvent(QDragEnterEvent* event)
{
    // Drags without folders are not accepted, so they cannot be dropped here.
    if (droppedFolders(event->mimeData()).isEmpty())
        return;
    event->acceptProposedAction();
    setFileAboutToBeDropped(true);
}

void MainView::dragLeaveEvent(QDragLeaveEvent*)
{
    setFileAboutToBeDropped(false);
}

void MainView::dropEvent(QDropEvent* event)
{
    setFileAboutToBeDropped(false);
    // Taken only with a local folder in it, as at the drag's entry: web links and lone files are refused.
    if (droppedFolders(event->mimeData()).isEmpty())
        return event->ignore();
    event->acceptProposedAction();
    handleDrop(event->mimeData()->urls());
}

void MainView::handleDrop(const QList<QUrl>& urls)
{
    const QList<Folder> folders = Folder::fromUrls(urls);
    if (!folders.isEmpty())
        colorizers_->addFolders(folders);
}

void MainView::selectFolders()
{
    const QList<Folder> chosen = dialogs_.chooseFolders();
    if (!chosen.isEmpty())
        colorizers_->addFolders(chosen);
}

void MainView::showFolders(const QList<Folder>& folders)
{
    if (folders.isEmpty())
        return;
    isSettingsOpened_ = false;
    isHistoryOpened_ = false;
    colorizers_->addFolders(folders);
    route();
}

void MainView::confirmAndAddFolders(const QList<Folder>& incoming)
{
    const QList<Folder> chosen = dialogs_.confirmFolders(incoming);
    if (chosen.isEmpty())
        return;
    showFolders(chosen);
    // A single folder also becomes the current one.
    if (chosen.size() == 1)
        colorizers_->select(chosen.first());
}

void MainView::openFromHistory(const Folder& folder)
{
    colorizers_->addFolders({folder});
    colorizers_->select(folder);
    // Closing the history routes to the editor, where the opened folder is now current.
    setHistoryOpened(false);
}

void MainView::askToDiscard()
{
    // While an alert is already held, another request opens no second one.
    if (!discardAlert_)
        discardAlert_ = dialogs_.askToDiscard([this] { discardAll(); });
}

void MainView::discardAll()
{
    // folders() returns a separate list, so removing from the group does not change the list being
    // iterated.
    for (const Folder& folder : folders())
        colorizers_->remove(folder);
}

// --- Bulk actions

void MainView::reset(const Folder& folder)
{
    // Resets are ignored while an apply runs.
    if (isLoading_)
        return;
    if (const ColorizationModelsGroup::Model model = colorizers_->modelOf(folder))
        model->resetFolderIcon([](bool) {});
}

void MainView::resetAll()
{
    if (!isLoading_)
        colorizers_->resetAll();
}

// --- Applying

void MainView::setLoading(bool loading)
{
    isLoading_ = loading;
    editor_->bottomBar()->showState(isLoading_, isSuccess_);
    // While loading, the reset button is disabled and the editor ignores the mouse, dimmed to 80%.
    editor_->previewColumn()->resetButton()->setEnabled(!loading);
    if (colorizerView_) {
        colorizerView_->setAttribute(Qt::WA_TransparentForMouseEvents, loading);
        ui::setOpacity(*colorizerView_, loading ? 0.8 : 1.0);
    }
}

void MainView::applyAll()
{
    if (isLoading_)
        return;
    const QList<ColorizationModelsGroup::Model> models = colorizers_->models();
    setLoading(true);
    if (models.isEmpty()) {
        // With no folders, loading ends on the next turn of the event loop, so applyFinished is
        // emitted after applyAll has returned.
        QTimer::singleShot(0, this, [this] {
            setLoading(false);
            Q_EMIT applyFinished();
        });
        return;
    }
    QList<ApplyAnimationItem> items;
    QList<Folder> animated;
    // Only the first maximumItems (10) folders get cards, but the job receives every model.
    for (const ColorizationModelsGroup::Model& model : models.mid(0, ApplyTimings::maximumItems)) {
        ApplyAnimationItem item;
        // A folder whose smart icon is still loading gets a card without an after image.
        if (model->smartLoadingState() != SmartLoadingState::loading)
            item.after = model->image();
        items.append(item);
        animated.append(model->folder());
    }
    // Counts every folder and not only the animated ones; finishApply takes the changed count from
    // it.
    appliedCount_ = int(models.size());
    const int generation = sequencer_->run(items);
    if (applyJob_)
        applyJob_.release()->deleteLater(); // it may still be delivering its end
    applyJob_ = std::make_unique<ApplyJob>(models, colorizers_->styler());
    connect(applyJob_.get(), &ApplyJob::iconsBefore, this,
            [this, generation](const QList<QImage>& icons) { sequencer_->setBeforeImages(generation, icons); });
    connect(applyJob_.get(), &ApplyJob::finished, this,
            [this, generation, job = applyJob_.get()](const QList<Folder>& failures) {
                finishApply(generation, failures, job->failureCauses());
            });
    applyJob_->start(animated);
}

// Ends on the checkmark when every folder took its icon, else on a failure badge naming the others, each with
// its cause; an alert follows when the apply's history cannot be written (its batch has ended: its write is
// handed over).
void MainView::finishApply(int generation, const QList<Folder>& failures, const QStringList& causes)
{
    // An alert follows only if the history write fails.
    services_.history.whenWritten(this, [this](const Result<void>& written) {
        if (!written)
            sayHistoryNotWritten(written.error());
    });
    lastApplyFailures_ = failures;
    const QStringList names = namesWithCauses(failures, causes);
    sequencer_->finish(generation, names);
    // The checkmark or the failure badge, said: how many took their icon, which kept theirs and why.
    QStringList outcome;
    // For example, 5 applied with 2 failures gives "3 changed"; when no folder changed, the line
    // is left out.
    if (const qsizetype changed = appliedCount_ - failures.size(); changed > 0)
        outcome.append(services_.localization.string(u"icons_changed"_key, changed));
    if (!names.isEmpty())
        outcome.append(
            services_.localization.string(u"icons_not_changed"_key).replace(QStringLiteral("%@"), names.join(u", ")));
    ui::announce(*this, outcome.join(u' '));
    setLoading(false);
    Q_EMIT applyFinished();
}

void MainView::sayHistoryNotWritten(const QString& error)
{
    // While an earlier alert is still held, a new error is not shown.
    if (historyAlert_)
        return;
    const QString title = services_.localization.string(u"history_not_saved"_key);
    auto* alert = new QMessageBox(QMessageBox::Warning, title, title, QMessageBox::Ok, this);
    alert->setInformativeText(services_.localization.string(u"history_saved_with_next_change"_key));
    alert->setDetailedText(error);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    historyAlert_ = alert;
    // open() shows the alert without blocking, and it deletes itself on close.
    alert->open();
}

void MainView::playTestApplyAnimation()
{
    // Closes settings first, which routes back to a content page, and then plays the sample.
    setSettingsOpened(false);
    sequencer_->playSample();
}

// --- Saving designs

void MainView::setSuccess(bool success)
{
    isSuccess_ = success;
    editor_->bottomBar()->showState(isLoading_, isSuccess_);
}

// Each success keeps the badge up for its full time: an earlier success's timer never hides a later one.
void MainView::showSaveSuccess()
{
    // Each success takes a new generation; the timer below hides the badge only if no later
    // success has come.
    const int generation = ++successGeneration_;
    setSuccess(true);
    QTimer::singleShot(successDisplayMilliseconds, this, [this, generation] {
        if (generation == successGeneration_)
            setSuccess(false);
    });
}

void MainView::saveDesigns()
{
    // The badge shows only when the saver reports success.
    if (designSaver_.save(colorizers_->models()))
        showSaveSuccess();
}

} // namespace pigmo
