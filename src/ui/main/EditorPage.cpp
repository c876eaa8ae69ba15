/*
 * Lays out the editor page and turns the page's Actions and the models group into the preview
 * column's callbacks. The preview column has a fixed width at the left and a vertical divider next
 * to it. The pane at the right holds the bottom bar, and showEditor puts the current folder's
 * editor above that bar. previewActions builds the column's callbacks: most turn the preview's URL
 * into a Folder and act on the group directly, while resetting one folder and resetting all go
 * through the page's Actions.
 */
#include "ui/main/EditorPage.h"

#include "services/ColorizationModelsGroup.h"
#include "ui/main/BottomBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace pigmo {

EditorPage::EditorPage(ColorizationModelsGroup& group, Actions actions, const EditorServices& services,
                       int previewWidth, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // previewActions copies `reset` and `resetAll` out of `actions` here; only `save` and `apply`
    // are moved away later.
    previewColumn_ = new FolderPreviewColumn(previewActions(group, actions), services.localization, services.executors,
                                             services.shownIcon);
    previewColumn_->setFixedWidth(previewWidth);
    row->addWidget(previewColumn_);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setStyleSheet(QStringLiteral("color: palette(mid);"));
    auto* dividerBox = new QVBoxLayout;
    // The same 20 bottom margin as the pane's, so the divider ends level with the pane's content.
    dividerBox->setContentsMargins(0, 0, 0, 20);
    dividerBox->addWidget(divider);
    row->addLayout(dividerBox);

    pane_ = new QWidget;
    auto* pane = new QVBoxLayout(pane_);
    pane->setContentsMargins(0, 0, 0, 20);
    pane->setSpacing(8);
    auto* barBox = new QHBoxLayout;
    barBox->setContentsMargins(16, 0, 16, 0);
    bottomBar_ = new BottomBar(std::move(actions.save), std::move(actions.apply), services.localization);
    barBox->addWidget(bottomBar_);
    pane->addLayout(barBox);
    row->addWidget(pane_, 1);
}

void EditorPage::showEditor(QWidget* editor)
{
    // Index 0 with stretch 1 puts the editor above the bar's row and gives it all the spare
    // height.
    static_cast<QVBoxLayout*>(pane_->layout())->insertWidget(0, editor, 1);
}

FolderPreviewColumn::Actions EditorPage::previewActions(ColorizationModelsGroup& group, const Actions& actions)
{
    // Each callback finds its folder through the local path of the preview's URL.
    const auto folderOf = [](const PreviewData& p) { return Folder::unchecked(p.url.toLocalFile()); };
    const auto smartIcon = [](const ColorizationModelsGroup::Model& model) {
        // A null model is skipped, so a preview without a model does nothing.
        if (model)
            model->runSmartWorkflow();
    };
    // Built as an aggregate, so the order of these entries must follow the fields of
    // FolderPreviewColumn::Actions. Most of the lambdas hold `group` by reference.
    return {
        [&group, folderOf](const PreviewData& p) { group.remove(folderOf(p)); },
        [&group, folderOf](const PreviewData& p) { group.select(folderOf(p)); },
        [&group](const QList<QUrl>& urls) { group.addFolders(Folder::fromUrls(urls)); },
        [&group] { group.copyColorFromCurrent(); },
        [&group] { group.copyIconFromCurrent(); },
        [&group, folderOf](const PreviewData& p) { group.randomize(folderOf(p)); },
        [reset = actions.reset, folderOf](const PreviewData& p) { reset(folderOf(p)); },
        [&group, folderOf, smartIcon](const PreviewData& p) { smartIcon(group.modelOf(folderOf(p))); },
        [&group, smartIcon] { smartIcon(group.currentModel()); },
        [&group] { group.spreadColors(); },
        actions.resetAll,
    };
}

} // namespace pigmo
