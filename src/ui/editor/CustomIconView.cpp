/*
 * Shows and edits a custom-image glyph through a binding. When the bound icon is a custom one
 * whose data yields an image, a stacked layout shows that image with a remove button; otherwise it
 * shows a prompt with a choose button. Choosing runs the file chooser (the injected one, or a file
 * dialog), reads the file, and writes the icon made from it; removing writes no icon. Both then
 * call refresh, which rereads the binding and picks the page. FittedPicture draws the image fitted
 * in a square and caches the scaled copy for each pixel size.
 */
#include "ui/editor/CustomIconView.h"

#include "render/IconImage.h"
#include "services/LocalizationManager.h"
#include "ui/Localized.h"
#include "ui/controls/ColorSwatch.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/LocalizedText.h"
#include "ui/editor/PillButton.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QImageReader>
#include <QPainter>
#include <QStackedLayout>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace pigmo {
namespace {

// The user's pictures folder (as the XDG user directories name it), else the home folder.
QString picturesFolder()
{
    // The location may be empty or may not exist as a directory, and in either case the home
    // folder is used.
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

QString openImageDialog(const LocalizationManager& localization, QWidget* parent)
{
    QStringList patterns;
    // The filter lists every format QImageReader can read, such as "*.png *.jpg", in one localized
    // group.
    for (const QByteArray& format : QImageReader::supportedImageFormats())
        patterns.append(QStringLiteral("*.") + QString::fromLatin1(format));
    return QFileDialog::getOpenFileName(parent, localization.string(u"choose_icon_image"_key), picturesFolder(),
                                        localization.string(u"images"_key) + QStringLiteral(" (") +
                                            patterns.join(u' ') + u')');
}

// The picture of a custom glyph, when the glyph is one and its data is an image.
std::optional<QImage> customPicture(const std::optional<Icon>& icon)
{
    // Any icon not named Icon::customName gives nothing, so a built-in glyph shows the prompt
    // page.
    if (!icon || icon->name != Icon::customName)
        return std::nullopt;
    return iconImage(*icon);
}

} // namespace

FittedPicture::FittedPicture(double side, QWidget* parent)
    : QWidget(parent)
    , side_(side)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FittedPicture::setPicture(const QImage& picture)
{
    picture_ = picture;
    // Drops the cached scaled copy, so the next paint rescales from the new picture.
    scaled_ = QImage();
    updateGeometry();
    update();
}

QSizeF FittedPicture::shownSize() const
{
    if (picture_.isNull())
        return {};
    // Fits inside side × side while keeping the aspect ratio: a 200 × 100 picture at side 64
    // becomes 64 × 32. A null picture gives an empty size.
    return QSizeF(picture_.size()).scaled(side_, side_, Qt::KeepAspectRatio);
}

QSize FittedPicture::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // The contents margins are added to the shown size, which leaves room around the picture.
    return shownSize().toSize().grownBy(margins);
}

void FittedPicture::paintEvent(QPaintEvent*)
{
    if (picture_.isNull())
        return;
    QPainter painter(this);
    const qreal ratio = ui::paintingPixelRatio(painter);
    const QSizeF shown = shownSize();
    // Device pixels, at least 1 × 1: 64 × 32 at a ratio of 2 gives 128 × 64.
    const QSize pixels = (shown * ratio).toSize().expandedTo({1, 1});
    // Rescales only when the pixel size changes. Aspect is ignored because the target size already
    // keeps it.
    if (scaled_.size() != pixels) {
        scaled_ = picture_.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        scaled_.setDevicePixelRatio(ratio);
    }
    const QRectF area = contentsRect();
    // Centred in the contents rectangle, so the uneven margins shift the picture down and left.
    painter.drawImage(QRectF(area.center() - QPointF(shown.width() / 2, shown.height() / 2), shown), scaled_);
}

CustomIconView::CustomIconView(Binding<std::optional<Icon>> icon, LocalizationManager& localization,
                               ChooseFile chooseFile, QWidget* parent)
    : QWidget(parent)
    , icon_(std::move(icon))
    , chooseFile_(chooseFile ? std::move(chooseFile) : ChooseFile([&localization](QWidget* parent) {
        return openImageDialog(localization, parent);
    }))
{
    states_ = new QStackedLayout(this);

    imageState_ = new QWidget;
    auto* imageLayout = new QGridLayout(imageState_);
    imageLayout->setContentsMargins(0, 12, 0, 12);
    auto* framed = new QWidget;
    auto* framedLayout = new QGridLayout(framed);
    framedLayout->setContentsMargins(0, 0, 0, 0);
    image_ = new FittedPicture(maximumImageSide);
    image_->setContentsMargins(8, 8, 8, 0); // the remove button stands 8 points out of the picture's corner
    framedLayout->addWidget(image_, 0, 0);
    remove_ = new SymbolButton(QStringLiteral("xmark"), 20, 8);
    remove_->setSymbolOpacity(0.6);
    remove_->setBackgroundOpacity(0.1);
    setLocalizedAccessibleName(*remove_, localization, u"remove"_key);
    // Shares the picture's grid cell, aligned top-right, so the button overlaps the picture's
    // corner.
    framedLayout->addWidget(remove_, 0, 0, Qt::AlignTop | Qt::AlignRight);
    connect(remove_, &QAbstractButton::clicked, this, &CustomIconView::removeImage);
    imageLayout->addWidget(framed, 0, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretching row below keeps the framed picture at the top.
    imageLayout->setRowStretch(1, 1);
    states_->addWidget(imageState_);

    promptState_ = new QWidget;
    auto* prompt = new QVBoxLayout(promptState_);
    prompt->setContentsMargins(16, 24, 16, 0);
    prompt->setSpacing(20);
    auto* hint = new LocalizedText(localization, u"drag_drop_icon"_key);
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    hint->setForeground(ui::primary(0.4));
    prompt->addWidget(hint);
    choose_ =
        new PillButton({}, u"choose_icon"_key,
                       {ui::systemFont(13), ui::primary(), ui::primary(0.1), QMarginsF(16, 8, 16, 8), 8}, localization);
    connect(choose_, &QAbstractButton::clicked, this, &CustomIconView::chooseImage);
    prompt->addWidget(choose_, 0, Qt::AlignHCenter);
    prompt->addStretch(1);
    states_->addWidget(promptState_);

    refresh();
}

bool CustomIconView::isShowingImage() const
{
    return states_->currentWidget() == imageState_;
}

void CustomIconView::refresh()
{
    const std::optional<QImage> picture = customPicture(icon_.get());
    // When there is no picture, the FittedPicture is cleared.
    image_->setPicture(picture.value_or(QImage()));
    states_->setCurrentWidget(picture ? imageState_ : promptState_);
}

void CustomIconView::chooseImage()
{
    const QString path = chooseFile_(this);
    // A cancelled chooser (empty path) changes nothing.
    if (path.isEmpty())
        return;
    QImageReader reader(path);
    const QImage image = reader.read();
    // An unreadable file, or iconFromCustomImage giving nothing, leaves the binding unchanged.
    if (image.isNull())
        return;
    if (std::optional<Icon> icon = iconFromCustomImage(image)) {
        icon_.set(icon);
        // refresh rereads the binding rather than using the image read here.
        refresh();
    }
}

void CustomIconView::removeImage()
{
    icon_.set(std::nullopt);
    refresh();
}

} // namespace pigmo
