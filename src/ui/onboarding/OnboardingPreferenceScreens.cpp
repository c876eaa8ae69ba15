/*
 * Builds three onboarding screens: a choice between two icon libraries, a choice of folder
 * languages, and the request for full disk access. The style and language screens are made of
 * OnboardingChoiceCards; a click only writes the choice to the screen's manager, and
 * showSelection, connected to the manager's changed signal, redraws every card, so the cards
 * follow the manager's state rather than the click. The access screen recomputes its switch and
 * buttons from FDAPermissionManager in showAccess. Labels marked by tinted() are the ones a card
 * recolours when selected.
 */
#include "ui/onboarding/OnboardingPreferenceScreens.h"

#include "fulldiskaccess/FDAPermissionManager.h"
#include "services/FolderLanguagesManager.h"
#include "storage/BundleResources.h"
#include "ui/Localized.h"
#include "ui/controls/AccessibleControls.h"
#include "ui/controls/ControlStyle.h"
#include "ui/controls/FocusRing.h"
#include "ui/controls/LocalizedText.h"
#include "ui/onboarding/OnboardingButtons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace pigmo {

namespace {

constexpr double cardRadius = 10;
// Marks the labels a choice card recolours; other labels, such as a flag, keep their own palette.
const char* const tintedProperty = "onboardingTinted";

// The three pictures of a glyph library, one above and two below, the third on top.
class StylePictures : public QWidget {
public:
    // The pictures are baseName-1.png to -3.png in the bundle; a file that does not load gives a
    // null image, which painting skips.
    explicit StylePictures(const QString& baseName)
    {
        setFixedSize(150, 130);
        for (int index = 1; index <= 3; ++index)
            images_.append(QImage(BundleResources::path(QStringLiteral("images/%1-%2.png").arg(baseName).arg(index))));
        // Clicks pass through to the card underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Offsets from the centre: the first 30 px up, the second and third 37 px left and right
        // and 30 px down. They are drawn in order, so the third covers the others where they
        // overlap.
        static const QPointF offsets[] = {{0, -30}, {-37, 30}, {37, 30}};
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(rect()).center();
        for (int index = 0; index < images_.size(); ++index) {
            const QImage& image = images_[index];
            if (image.isNull())
                continue;
            // Each picture is fitted into 70 × 70, keeping its aspect: a 140 × 100 image becomes
            // 70 × 50 and, as the first picture centred at (75, 35) of the 150 × 130 widget, fills
            // the rect from (40, 10).
            const QSizeF fitted = QSizeF(image.size()).scaled(70, 70, Qt::KeepAspectRatio);
            const QPointF middle = centre + offsets[index];
            painter.drawImage(QRectF(middle - QPointF(fitted.width() / 2, fitted.height() / 2), fitted), image);
        }
    }

private:
    QList<QImage> images_;
};

// The rounded 5 % tint behind the access switch.
class SwitchCard : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillPath(ui::continuousRoundedRect(QRectF(rect()), 12), ui::primaryColor(*this, 0.05));
    }
};

QLabel* tinted(QLabel* label)
{
    // The property lets setSelected find this label among the card's children; mouse transparency
    // lets a click on the text reach the card.
    label->setProperty(tintedProperty, true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

OnboardingChoiceCard::OnboardingChoiceCard(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    ui::followKeyboardFocus(*this);
    setCursor(Qt::PointingHandCursor);
    // Selection lives in selected_ and is set from the screen's manager; Qt's checked state is not
    // used, so a click does not toggle the card by itself.
    setCheckable(false);
}

void OnboardingChoiceCard::setSelected(bool selected)
{
    selected_ = selected;
    // Assistive technologies read "selected" on the chosen card and no description on the others.
    ui::setAccessibleDescriptionOf(*this, selected ? QStringLiteral("selected") : QString());
    for (QLabel* label : findChildren<QLabel*>()) {
        if (!label->property(tintedProperty).toBool())
            continue;
        QPalette palette = label->palette();
        // Tinted labels use the full primary colour when selected and half opacity otherwise.
        palette.setColor(QPalette::WindowText, ui::primaryColor(*this, selected ? 1.0 : 0.5));
        label->setPalette(palette);
    }
    update();
}

void OnboardingChoiceCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath shape = ui::continuousRoundedRect(QRectF(rect()), cardRadius);
    // Only a selected card gets a background, the primary colour at 8 % opacity; the focus ring
    // uses the same radius as the card.
    if (selected_)
        painter.fillPath(shape, ui::primaryColor(*this, 0.08));
    ui::drawFocusRing(painter, *this, QRectF(rect()), cardRadius);
}

OnboardingStyleScreen::OnboardingStyleScreen(LocalizationManager& localization, IconStylePreferenceManager& preference,
                                             QWidget* parent)
    : QWidget(parent)
    , preference_(preference)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new OnboardingTitle(localization, u"onboarding_style_title"_key, u"onboarding_style_lead"_key));

    // Each card shows the pictures above a tinted caption, takes its accessible name from that
    // caption and, when clicked, stores `value` as the preferred library.
    auto makeCard = [&](const QString& baseName, const QString& labelKey, IconLibrary value) {
        auto* card = new OnboardingChoiceCard;
        auto* stack = new QVBoxLayout(card);
        stack->setContentsMargins(4, 8, 4, 8);
        stack->setSpacing(10);
        stack->addWidget(new StylePictures(baseName), 0, Qt::AlignHCenter);
        auto* label = new LocalizedText(localization, labelKey);
        label->setFont(ui::systemFont(12, QFont::Medium));
        label->setAlignment(Qt::AlignCenter);
        stack->addWidget(tinted(label));
        ui::setAccessibleNameOf(*card, label->text());
        connect(card, &QAbstractButton::clicked, this, [this, value] { preference_.setPreferredLibrary(value); });
        return card;
    };
    iconCard_ = makeCard(QStringLiteral("onboarding-style-icon"), u"onboarding_style_icon"_key, IconLibrary::lucide);
    emojiCard_ = makeCard(QStringLiteral("onboarding-style-emoji"), u"onboarding_style_emoji"_key, IconLibrary::emoji);
    auto* cards = new QHBoxLayout;
    cards->setSpacing(28);
    cards->addStretch(1);
    cards->addWidget(iconCard_);
    cards->addWidget(emojiCard_);
    cards->addStretch(1);
    column->addStretch(1);
    column->addLayout(cards);
    column->addStretch(2);

    // The cards are redrawn whenever the preference changes, whoever changes it; the call just
    // after makes them show the stored preference from the start.
    connect(&preference_, &IconStylePreferenceManager::preferredLibraryChanged, this,
            &OnboardingStyleScreen::showSelection);
    showSelection();
}

OnboardingChoiceCard* OnboardingStyleScreen::card(IconLibrary preference) const
{
    return preference == IconLibrary::lucide ? iconCard_ : emojiCard_;
}

void OnboardingStyleScreen::showSelection()
{
    // Exactly one card is selected: the icon card for lucide and the emoji card for any other
    // library, matching card(), which also maps every non-lucide value to the emoji card.
    const bool lucide = preference_.preferredLibrary() == IconLibrary::lucide;
    iconCard_->setSelected(lucide);
    emojiCard_->setSelected(!lucide);
}

const QList<OnboardingLanguagesScreen::Language>& OnboardingLanguagesScreen::languages()
{
    return InterfaceLanguage::supported();
}

QString OnboardingLanguagesScreen::flag(const QString& code)
{
    // Maps interface language codes to two-letter country codes; a code not listed gets the fixed
    // fallback symbol below.
    static const QHash<QString, QString> countries = {
        {QStringLiteral("en"), QStringLiteral("US")},      {QStringLiteral("fr"), QStringLiteral("FR")},
        {QStringLiteral("it"), QStringLiteral("IT")},      {QStringLiteral("de"), QStringLiteral("DE")},
        {QStringLiteral("es"), QStringLiteral("ES")},      {QStringLiteral("pt-BR"), QStringLiteral("BR")},
        {QStringLiteral("zh-Hans"), QStringLiteral("CN")}, {QStringLiteral("ja"), QStringLiteral("JP")},
        {QStringLiteral("ko"), QStringLiteral("KR")},      {QStringLiteral("ru"), QStringLiteral("RU")},
        {QStringLiteral("cs"), QStringLiteral("CZ")},
    };
    const QString country = countries.value(code);
    if (country.isEmpty())
        return QString::fromUcs4(U"\U0001F310");
    QString flag;
    for (const QChar letter : country) {
        // Each capital letter is shifted onto the Unicode regional indicator symbol of that
        // letter, and a pair of them renders as the country's flag: "FR" gives U+1F1EB then
        // U+1F1F7. Only capitals A–Z land in the indicator range.
        const char32_t indicator = U'\U0001F1E6' + char32_t(letter.unicode() - u'A');
        flag += QString::fromUcs4(&indicator, 1);
    }
    return flag;
}

OnboardingLanguagesScreen::OnboardingLanguagesScreen(LocalizationManager& localization, FolderLanguagesManager& manager,
                                                     int columns, QWidget* parent)
    : QWidget(parent)
    , manager_(manager)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(24);
    column->addWidget(
        new OnboardingTitle(localization, u"onboarding_languages_title"_key, u"onboarding_languages_lead"_key));

    auto* grid = new QWidget;
    auto* cells = new QGridLayout(grid);
    cells->setContentsMargins(60, 4, 60, 4);
    cells->setSpacing(12);
    // cells_ gets one card per language, in the same order as languages(); cell() and
    // showSelection rely on that shared index.
    for (int index = 0; index < languages().size(); ++index) {
        const Language& language = languages()[index];
        auto* cell = new OnboardingChoiceCard;
        ui::setAccessibleNameOf(*cell, language.name);
        cell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        auto* stack = new QVBoxLayout(cell);
        stack->setContentsMargins(6, 10, 6, 10);
        stack->setSpacing(4);
        auto* flagLabel = new QLabel(flag(language.code));
        flagLabel->setFont(ui::systemFont(28));
        flagLabel->setAlignment(Qt::AlignCenter);
        flagLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
        stack->addWidget(flagLabel);
        auto* name = new QLabel(language.name);
        name->setFont(ui::systemFont(11, QFont::Medium));
        name->setAlignment(Qt::AlignCenter);
        stack->addWidget(tinted(name));
        // The click only toggles the code in the manager; the card changes when showSelection
        // runs.
        connect(cell, &QAbstractButton::clicked, this, [this, code = language.code] { toggle(code); });
        // Cells are placed row by row: with 4 columns, the sixth language (index 5) goes to row 1,
        // column 1. `columns` must be above zero.
        cells->addWidget(cell, index / columns, index % columns);
        cells_.append(cell);
    }
    // Equal stretch makes every column the same width.
    for (int index = 0; index < columns; ++index)
        cells->setColumnStretch(index, 1);

    // The grid scrolls inside the screen without scroll bars or backgrounds, so the window shows
    // through.
    auto* scroll = new QScrollArea;
    scroll->setWidget(grid);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // its controls take the focus, and it scrolls to them
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    grid->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
    column->addSpacing(90); // room for the footer's continue button and dots

    // The cells are redrawn whenever the selection changes; the call just after shows the current
    // selection from the start.
    connect(&manager_, &FolderLanguagesManager::selectedLanguagesChanged, this,
            &OnboardingLanguagesScreen::showSelection);
    showSelection();
}

OnboardingLanguagesScreen::~OnboardingLanguagesScreen()
{
    // Toggles only call setSelectedLanguages; commitChanges runs once, when the screen is
    // destroyed.
    manager_.commitChanges();
}

OnboardingChoiceCard* OnboardingLanguagesScreen::cell(const QString& code) const
{
    // Linear search over languages(): returns the card at the matching index, or nullptr for an
    // unknown code.
    for (int index = 0; index < languages().size(); ++index) {
        if (languages()[index].code == code)
            return cells_[index];
    }
    return nullptr;
}

void OnboardingLanguagesScreen::toggle(const QString& code)
{
    QSet<QString> selection = manager_.selectedLanguages();
    // Deselecting the only selected language is ignored, so at least one always stays selected; an
    // unselected code is added.
    if (selection.contains(code)) {
        if (selection.size() < 2)
            return; // the last language stays
        selection.remove(code);
    } else {
        selection.insert(code);
    }
    // The whole new set is written at once; the cells are redrawn from the manager, not here.
    manager_.setSelectedLanguages(selection);
}

void OnboardingLanguagesScreen::showSelection()
{
    const QSet<QString> selection = manager_.selectedLanguages();
    // Each cell is selected exactly when its code is in the manager's set.
    for (int index = 0; index < languages().size(); ++index)
        cells_[index]->setSelected(selection.contains(languages()[index].code));
}

OnboardingSwitch::OnboardingSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    // On or off lives in on_ and is set from the access state, so a click does not flip the switch
    // by itself.
    setCheckable(false);
    setFocusPolicy(Qt::StrongFocus);
    ui::followKeyboardFocus(*this);
    setCursor(Qt::PointingHandCursor);
    // The switch's size is fixed to its own size hint.
    setFixedSize(sizeHint());
}

void OnboardingSwitch::setOn(bool on)
{
    on_ = on;
    ui::setAccessibleDescriptionOf(*this, on ? QStringLiteral("on") : QStringLiteral("off"));
    update();
}

void OnboardingSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The track is inset 1 px with fully round ends (radius half its height); the knob sits 2 px
    // inside and is 4 px less than the track's height: a 22 px track has an 18 px knob, at left +
    // 2 when off and right − 20 when on.
    const QRectF track = QRectF(rect()).adjusted(1, 1, -1, -1);
    const double radius = track.height() / 2;
    painter.setPen(Qt::NoPen);
    // On uses the palette's highlight colour, off a track of the primary colour at 15 % opacity.
    painter.setBrush(on_ ? palette().color(QPalette::Highlight) : ui::primaryColor(*this, 0.15));
    painter.drawRoundedRect(track, radius, radius);
    const double knob = track.height() - 4;
    const double x = on_ ? track.right() - 2 - knob : track.left() + 2;
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(x, track.top() + 2, knob, knob));
    ui::drawFocusRing(painter, *this, track, radius);
}

OnboardingFDAScreen::OnboardingFDAScreen(LocalizationManager& localization, FDAPermissionManager& fda,
                                         std::function<void()> onContinue,
                                         std::function<void()> onContinueWithoutAccess, QWidget* parent)
    : QWidget(parent)
    , fda_(fda)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(28);
    column->addWidget(new OnboardingTitle(localization, u"onboarding_fda_title"_key, u"onboarding_fda_lead"_key));
    column->addStretch(1);

    auto* card = new SwitchCard;
    card->setMaximumWidth(360);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    auto* label = new LocalizedText(localization, u"onboarding_fda_switch_label"_key);
    label->setFont(ui::systemFont(14, QFont::Medium));
    row->addWidget(label);
    row->addStretch(1);
    switch_ = new OnboardingSwitch;
    // The switch takes its label's text as its accessible name.
    ui::setAccessibleNameOf(*switch_, label->text());
    row->addWidget(switch_);
    column->addLayout(onboarding::centred(card, 32));
    column->addStretch(1);

    // Continue starts enabled only when access is already granted; showAccess keeps it that way.
    continueButton_ = new OnboardingButton(onboarding::buttonTitle(localization, u"onboarding_continue"_key),
                                           fda_.hasFullDiskAccess(), std::move(onContinue));
    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(14);
    buttons->addLayout(onboarding::centred(continueButton_, 32));
    withoutAccessButton_ =
        new OnboardingSecondaryButton(onboarding::buttonTitle(localization, u"onboarding_fda_continue_without"_key),
                                      std::move(onContinueWithoutAccess));
    buttons->addWidget(withoutAccessButton_, 0, Qt::AlignHCenter);
    column->addLayout(buttons);
    // With a spacing of 28 this adds 72 px, which with the 28 px spacing before it leaves 100 px
    // (60 + 40) below the buttons.
    column->addSpacing(60 - column->spacing() + 40); // above the progress dots

    // Switching on asks for access (and watches for it); switching off revokes nothing.
    connect(switch_, &QAbstractButton::clicked, this, [this] {
        // With access already granted the click opens nothing. In both cases showAccess then
        // resets the switch to the real access state, so it only reads on once access is granted.
        if (!fda_.hasFullDiskAccess()) {
            FDAPermissionManager::openSystemSettings();
            fda_.startMonitoring();
        }
        showAccess();
    });
    connect(&fda_, &FDAPermissionManager::hasFullDiskAccessChanged, this, &OnboardingFDAScreen::showAccess);
    showAccess();
}

void OnboardingFDAScreen::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Queued with a zero timeout so the check runs from the event loop after the screen is shown;
    // any change reported through hasFullDiskAccessChanged reaches showAccess.
    QTimer::singleShot(0, this, [this] { fda_.checkPermission(); });
}

void OnboardingFDAScreen::showAccess()
{
    // Everything follows this one state: once access is granted the switch is on, continue is
    // enabled and the without-access link is hidden; until then, the reverse.
    const bool granted = fda_.hasFullDiskAccess();
    switch_->setOn(granted);
    continueButton_->setEnabled(granted);
    withoutAccessButton_->setVisible(!granted);
}

} // namespace pigmo
