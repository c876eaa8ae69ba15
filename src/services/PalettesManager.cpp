/*
 * Provides the fixed built-in palettes and keeps a user list of custom colors, stored in
 * preferences as a JSON array of hex texts. The list is loaded once at construction. Each add or
 * remove changes it in memory, emits `customColorsChanged`, then rewrites the whole stored array.
 * Colors are matched by their hex text, so the list never holds two with the same text.
 */
#include "services/PalettesManager.h"

#include "model/StyleJson.h"
#include "storage/Preferences.h"

#include <QStringList>

namespace pigmo {
namespace {

Palette fromHex(const QString& name, const QStringList& texts)
{
    Palette palette{name, {}};
    for (const QString& text : texts)
        palette.colors.append(Color::fromHex(text).value_or(Color{}));
    return palette;
}

Palette fromHues(const QString& name, double saturation, double lightness, std::initializer_list<double> hues)
{
    Palette palette{name, {}};
    // All hues share one saturation and one lightness.
    for (double hue : hues)
        palette.colors.append(HSL{hue, saturation, lightness}.color());
    return palette;
}

} // namespace

const QList<Palette>& PalettesManager::palettes()
{
    // Built once on the first call and shared by reference from then on.
    static const QList<Palette> builtIn{
        fromHex(QStringLiteral("Modern"),
                {QStringLiteral("9F0040"), QStringLiteral("D63C4E"), QStringLiteral("F46D41"), QStringLiteral("FDB061"),
                 QStringLiteral("FEE18C"), QStringLiteral("ACDEA5"), QStringLiteral("66C3A7"), QStringLiteral("2E89BE"),
                 QStringLiteral("5E4EA3")}),
        fromHex(QStringLiteral("Pastel"),
                {QStringLiteral("66C5CC"), QStringLiteral("F6CF71"), QStringLiteral("F89C74"), QStringLiteral("DCB0F2"),
                 QStringLiteral("88C560"), QStringLiteral("9EB9F3"), QStringLiteral("FF88B1"), QStringLiteral("C9DB74"),
                 QStringLiteral("8CE0A4")}),
        fromHues(QStringLiteral("Fiesta"), 80, 55, {10, 40, 70, 130, 180, 220, 260, 290, 330}),
        fromHues(QStringLiteral("Neon"), 100, 50, {0, 50, 90, 130, 170, 210, 250, 290, 330}),
        fromHues(QStringLiteral("Ethereal"), 70, 65, {30, 80, 130, 170, 210, 250, 290, 330, 360}),
    };
    return builtIn;
}

PalettesManager::PalettesManager(QObject* parent)
    : QObject(parent)
{
    loadCustomColors();
}

qsizetype PalettesManager::indexOf(const Color& color) const
{
    const QString text = color.hexString();
    for (qsizetype i = 0; i < customColors_.size(); ++i) {
        if (customColors_[i].hexString() == text)
            return i;
    }
    return -1;
}

void PalettesManager::addCustomColor(const Color& color)
{
    // Adding a color already listed changes nothing and emits nothing.
    if (indexOf(color) >= 0)
        return;
    customColors_.append(color);
    Q_EMIT customColorsChanged();
    saveCustomColors();
}

void PalettesManager::removeCustomColor(const Color& color)
{
    const qsizetype index = indexOf(color);
    if (index < 0)
        return;
    customColors_.removeAt(index);
    Q_EMIT customColorsChanged();
    saveCustomColors();
}

void PalettesManager::loadCustomColors()
{
    // With nothing stored, or with unreadable data, the list stays as it was, which is empty at
    // construction.
    if (!Preferences::contains(prefs::customColors))
        return;
    const QByteArray stored = Preferences::value(prefs::customColors);
    const std::optional<QList<QString>> texts = json::decodeTexts(stored);
    if (!texts)
        return; // not an array of texts: unreadable as a whole
    QList<Color> colors;
    // Entries that aren't valid hex are dropped one by one, so the next save writes back only the
    // readable ones.
    for (const QString& text : *texts) {
        if (std::optional<Color> color = Color::fromHex(text))
            colors.append(*color);
    }
    customColors_ = colors;
    // Runs from the constructor, so no receiver can be connected yet.
    Q_EMIT customColorsChanged();
}

void PalettesManager::saveCustomColors()
{
    QList<QString> texts;
    for (const Color& color : customColors_)
        texts.append(color.hexString());
    Preferences::setValue(prefs::customColors, json::encodeTexts(texts));
}

} // namespace pigmo
