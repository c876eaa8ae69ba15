/*
 * Builds the main window's directory panels and questions over one window, with every title and
 * button text taken from the localization manager. chooseFolders and confirmFolders only give a
 * panel its title and starting directory, then pass it to run. run turns an open panel into a
 * chooser of several directories, announces it through panelOpened and runs it modally. ask
 * announces and runs a question the caller built, while askToDiscard builds its own alert and
 * opens it without blocking.
 */
#include "ui/main/WindowDialogs.h"

#include "services/LocalizationManager.h"
#include "ui/Localized.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeView>

namespace pigmo {

WindowDialogs::WindowDialogs(QWidget& window, const LocalizationManager& localization)
    : window_(window)
    , localization_(localization)
{
}

QList<Folder> WindowDialogs::chooseFolders()
{
    QFileDialog panel(&window_, localization_.string(u"choose_folders_edit"_key), QDir::homePath());
    return run(panel);
}

QList<Folder> WindowDialogs::confirmFolders(const QList<Folder>& incoming)
{
    // With nothing handed over, no panel opens and the result is empty.
    if (incoming.isEmpty())
        return {};
    // A panel shows one folder's content: folders of different parents cannot all be selected in it. It opens
    // where the first one is, with those beside it selected, so its default button never takes a parent
    // that the user did not hand over.
    const QString parent = QFileInfo(incoming.first().path()).absolutePath();
    QFileDialog panel(&window_, localization_.string(u"confirm_folders_edit"_key), parent);
    // The panel's file field lists several names each in quotes.
    QStringList names;
    // Only folders whose parent equals the first one's are selected, and the first always is: for
    // /a/x, /a/y and /b/z the field holds "x" "y", and /b/z is left out.
    for (const Folder& each : incoming) {
        const QFileInfo folder(each.path());
        if (folder.absolutePath() == parent)
            names.append(u'"' + folder.fileName() + u'"');
    }
    // A single name is selected without its quotes; mid drops the first and last character.
    if (names.size() == 1)
        panel.selectFile(names.first().mid(1, names.first().size() - 2));
    else if (!names.isEmpty())
        panel.selectFile(names.join(u' '));
    return run(panel);
}

QList<Folder> WindowDialogs::run(QFileDialog& panel)
{
    // Qt's own dialog is needed here: its list and tree views are child widgets that findChildren
    // can reach to allow extended selection.
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    if (panel.acceptMode() == QFileDialog::AcceptOpen) {
        panel.setFileMode(QFileDialog::Directory);
        panel.setOption(QFileDialog::ShowDirsOnly, true);
        for (QAbstractItemView* view : panel.findChildren<QAbstractItemView*>()) {
            if (qobject_cast<QListView*>(view) || qobject_cast<QTreeView*>(view))
                view->setSelectionMode(QAbstractItemView::ExtendedSelection);
        }
    }
    Q_EMIT panelOpened(&panel);
    if (panel.exec() != QDialog::Accepted)
        return {};
    // A save panel gives its first selected path unchecked; with no selection, value(0) gives an
    // empty path.
    if (panel.acceptMode() == QFileDialog::AcceptSave)
        return {Folder::unchecked(panel.selectedFiles().value(0))};
    return Folder::fromUrls(panel.selectedUrls());
}

bool WindowDialogs::ask(QMessageBox& question)
{
    Q_EMIT questionOpened(&question);
    question.exec();
    // Any other role gives false, including none when the question closes without a click, since
    // buttonRole of a null button is InvalidRole.
    return question.buttonRole(question.clickedButton()) == QMessageBox::AcceptRole;
}

QMessageBox* WindowDialogs::askToDiscard(std::function<void()> discard)
{
    auto* alert = new QMessageBox(QMessageBox::Warning, localization_.string(u"discard_changes"_key),
                                  localization_.string(u"discard_changes"_key), QMessageBox::NoButton, &window_);
    alert->setInformativeText(localization_.string(u"discard_unsaved_message"_key));
    QPushButton* discarding = alert->addButton(localization_.string(u"discard"_key), QMessageBox::DestructiveRole);
    alert->addButton(localization_.string(u"cancel"_key), QMessageBox::RejectRole);
    // The alert deletes itself once closed, so the returned pointer is only valid until then.
    alert->setAttribute(Qt::WA_DeleteOnClose);
    // The window is the connection's context, so the lambda goes with it; only the discard button
    // runs `discard`, and cancel just closes the alert.
    connect(alert, &QMessageBox::buttonClicked, &window_,
            [discarding, discard = std::move(discard)](QAbstractButton* button) {
                if (button == discarding)
                    discard();
            });
    alert->open();
    return alert;
}

} // namespace pigmo
