/*
 * Proposes a style for a folder from the stored styles of its sibling folders: a hue in the widest
 * gap between theirs, clamped mean saturation, lightness, intensity and glyph size, and the most
 * used glyph style. `summarize` works from a plain list. `Batch` lists each parent directory once
 * into a `Listing`, whose `Tally` stays current as folders are appended, restyled or removed.
 * `Listing::summary` takes the folder itself out of that tally and adds extra siblings, giving the
 * same `Summary` that `summarize` gives for the combined list. Both paths share `keptApart`,
 * `vote`, `countGlyph` and `takeMeans`, and the `Summary::suggested…` methods turn the result into
 * proposals, logging each step.
 */
#include "smart/SmartSiblingAnalysis.h"

#include "base/LocalPath.h"
#include "base/Log.h"
#include "storage/ExtendedAttributesManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>

namespace pigmo {
namespace {

// A hue no more than this many degrees above the last kept hue counts as a duplicate (see
// `beyond`).
constexpr double minimumHueSeparation = 5.0;
// Proposed when nothing can be averaged: intensity without styled siblings, glyph size without
// siblings that have a size.
constexpr double defaultIntensity = 0.6;
constexpr double defaultIconSize = 170;
// The ranges a proposal keeps to (those of the editor's controls), whatever the siblings hold.
constexpr double minimumIntensity = 0, maximumIntensity = 1;
constexpr double minimumIconSize = 100, maximumIconSize = 240;

// The means of the siblings' numbers (`Summary::count` and `sizedCount` of them), each summed in the
// siblings' order; `forEach` hands every sibling's `Measures` in that order. When a plain sum overflows, it
// is summed again in parts, so that finite numbers always give a finite mean.
template <class ForEach>
void takeMeans(SmartSiblingAnalysis::Summary& summary, ForEach forEach)
{
    // Saturation, lightness and intensity (numbers 0 to 2) count for every sibling handed in;
    // glyph size (number 3) counts only for a sibling whose size is set, matching `sizedCount`.
    const auto counted = [](const auto& measures, size_t number) { return number < 3 || measures.sized; };
    const auto styled = static_cast<double>(summary.count);
    // The divisor for each number: the styled count for the first three, the sized count for the
    // glyph size.
    const std::array<double, 4> counts{styled, styled, styled, static_cast<double>(summary.sizedCount)};
    std::array<double, 4> sums{};
    forEach([&](const auto& measures) {
        for (size_t number = 0; number < sums.size(); ++number) {
            if (counted(measures, number))
                sums[number] += measures.numbers[number];
        }
    });
    // A NaN sum is also marked here, since std::isfinite is false for it as for infinity.
    std::array<bool, 4> overflowed{};
    for (size_t number = 0; number < sums.size(); ++number)
        overflowed[number] = !std::isfinite(sums[number]);
    std::array<double, 4> parts{};
    // The second pass runs only when some sum overflowed, and only for those numbers. Each value
    // is divided by its count before adding: two saturations of 1e308 sum to infinity, but 1e308/2
    // + 1e308/2 gives 1e308.
    if (std::ranges::find(overflowed, true) != overflowed.end()) {
        forEach([&](const auto& measures) {
            for (size_t number = 0; number < parts.size(); ++number) {
                if (overflowed[number] && counted(measures, number))
                    parts[number] += measures.numbers[number] / counts[number];
            }
        });
    }
    std::array<double, 4> means{};
    for (size_t number = 0; number < means.size(); ++number) {
        // With no siblings of a kind the count is zero and the mean stays 0 instead of dividing by
        // zero.
        if (counts[number] > 0)
            means[number] = overflowed[number] ? parts[number] : sums[number] / counts[number];
    }
    summary.saturation = means[0];
    summary.lightness = means[1];
    summary.intensity = means[2];
    summary.iconSize = means[3];
}

// True on the thread of a windowed program's application object, where a listing of thousands of siblings
// would stall every window.
bool onWindowThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    // A console QCoreApplication has no windows, so only a QGuiApplication on its own thread
    // counts; with no application object there is no window thread.
    return application && application->inherits("QGuiApplication") && QThread::currentThread() == application->thread();
}

QString degrees(double value)
{
    return QString::asprintf("%.0f°", value);
}

// "10°, 200°": each value as whole degrees.
QString degreeList(const std::vector<double>& values)
{
    QStringList texts;
    texts.reserve(qsizetype(values.size()));
    for (double value : values)
        texts.append(degrees(value));
    return texts.join(u", ");
}

QString whole(double value)
{
    return QString::asprintf("%.0f", value);
}

// `hue` as the angle it names within 0...360 (a negative hue counts down from 360).
double wrappedHue(double hue)
{
    // std::fmod keeps the sign of `hue`, so -90 stays -90 here and becomes 270 below, and 725
    // gives 5.
    double wrapped = std::fmod(hue, 360.0) + 0.0; // -0 becomes 0
    if (wrapped < 0)
        wrapped += 360.0;
    return wrapped < 360.0 ? wrapped : 0.0; // a tiny negative hue rounds up to 360 itself
}

// Uniform over 0...360, both ends included.
double randomHue()
{
    // With 2^53 steps every value k/2^53 is exact as a double; bounded(steps + 1) draws 0...2^53
    // inclusive, so both 0 and exactly 360 can come out.
    constexpr quint64 steps = quint64(1) << 53;
    return static_cast<double>(QRandomGenerator::global()->bounded(steps + 1)) / static_cast<double>(steps) * 360.0;
}

// A number as a debugger prints it: the shortest text that reads back the same, with ".0" when integral.
QString shortest(double value)
{
    QString text = QString::number(value, 'g', QLocale::FloatingPointShortest);
    // 200 becomes "200.0" and 0.5 stays "0.5"; scientific text such as "1e+20" and non-finite text
    // get no ".0".
    if (std::isfinite(value) && !text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}

QString describe(const IconStyle& style)
{
    if (!style.isColor())
        return IconStyle::rawValue(style.type());
    const HSL& c = style.colorValue();
    return QStringLiteral("color(HSL(hue: %1, saturation: %2, lightness: %3))")
        .arg(shortest(c.hue), shortest(c.saturation), shortest(c.lightness));
}

void logSibling(const QString& name, const std::optional<ColorizationData>& data)
{
    if (!data) {
        log::system(QStringLiteral("[Smart]   ⬜ ") + name + QStringLiteral(": no colorization data"));
        return;
    }
    log::system(QStringLiteral("[Smart]   ✅ %1: hue=%2° sat=%3 lit=%4 intensity=%5 icon=%6 style=%7")
                    .arg(name, whole(data->color.hue), whole(data->color.saturation), whole(data->color.lightness),
                         QString::asprintf("%.2f", data->intensity),
                         data->icon ? data->icon->name : QStringLiteral("none"), describe(data->iconStyle)));
}

// Which library a sibling's glyph counts for, or nothing.
std::optional<IconLibrary> libraryOf(const Icon& icon)
{
    // The checks run in this order, so a glyph with both an image and a URL counts as custom, and
    // one with a URL and a system name counts as lucide.
    if (icon.name == Icon::customName || icon.imageData)
        return IconLibrary::custom;
    if (icon.url)
        return IconLibrary::lucide;
    if (icon.systemName)
        return IconLibrary::sf;
    if (icon.emoji)
        return IconLibrary::emoji;
    return std::nullopt;
}

void countGlyph(SmartSiblingAnalysis::LibraryCounts& counts, const ColorizationData& sibling, int sign = 1)
{
    if (!sibling.icon)
        return;
    // A glyph of no known kind changes no count; a `sign` of -1 takes a glyph back out when a
    // style is replaced or removed.
    if (const std::optional<IconLibrary> library = libraryOf(*sibling.icon))
        counts[static_cast<size_t>(*library)] += sign;
}

// Counts a sibling's glyph style in the vote, its bucket joining the vote when it is the first of it.
void vote(QList<SmartSiblingAnalysis::StyleVote>& votes, const IconStyle& style)
{
    const QString name = IconStyle::rawValue(style.type());
    // Buckets are matched by type name, so every colour style, whatever its HSL, falls into one
    // bucket, and that bucket keeps the first voter's style.
    auto bucket = std::find_if(votes.begin(), votes.end(), [&](const auto& v) { return v.name == name; });
    if (bucket != votes.end())
        ++bucket->count;
    else
        votes.append({name, 1, style});
}

bool beyond(double hue, double kept)
{
    return hue - kept > minimumHueSeparation;
}

// The hues kept apart, from all hues in ascending order: the lowest, then each the lowest more than the
// minimum separation above the one kept before it.
std::vector<double> keptApart(const std::vector<double>& ascending)
{
    std::vector<double> kept;
    for (double hue : ascending) {
        // Each hue is compared with the last kept hue, not with its neighbour: 10, 13, 16, 30 keep
        // 10, 16 and 30, since 13 is only 3° above 10 and 16 is 6° above it.
        if (kept.empty() || beyond(hue, kept.back()))
            kept.push_back(hue);
    }
    return kept;
}

// The hue of a folder that has none: NaN, equal to no hue.
constexpr double noHue = std::numeric_limits<double>::quiet_NaN();

// The lowest of `hues` (each held by some folders) beyond `kept`, or the lowest of all without it. A hue
// held only by the folder itself (`own`, or `noHue`) is passed over.
std::optional<double> lowestBeyond(const std::map<double, int>& hues, double own, std::optional<double> kept)
{
    // Without `kept`, the search starts at the lowest held hue.
    auto hue = hues.begin();
    if (kept) {
        // The search finds a hue next to the first beyond; the steps make it the first.
        hue = hues.upper_bound(*kept + minimumHueSeparation);
        // upper_bound compares against kept + 5, which after rounding can disagree near the
        // boundary with the subtraction that `beyond` does; stepping in both directions makes the
        // result agree with `beyond` exactly.
        while (hue != hues.begin() && beyond(std::prev(hue)->first, *kept))
            --hue;
        while (hue != hues.end() && !beyond(hue->first, *kept))
            ++hue;
    }
    // Only the first candidate is checked: a hue held by the folder alone moves on to the next
    // key, which is also beyond `kept` because keys ascend. NaN equals nothing, so `noHue` never
    // skips.
    if (hue != hues.end() && hue->first == own && hue->second == 1)
        ++hue;
    return hue == hues.end() ? std::nullopt : std::optional(hue->first);
}

std::optional<double> lowestBeyond(const std::vector<double>& ascending, std::optional<double> kept)
{
    // The predicate holds on the prefix of hues not beyond `kept`, which ascending input keeps
    // contiguous; without `kept` it holds nowhere and the lowest hue comes back.
    const auto hue = std::ranges::partition_point(ascending, [&](double h) { return kept && !beyond(h, *kept); });
    return hue == ascending.end() ? std::nullopt : std::optional(*hue);
}

// `keptApart` of the hues of a parent's folders less the folder's own (`own`, or `noHue`) and the extra
// siblings' hues, found by searching: as many steps as hues are kept.
std::vector<double> keptApart(const std::map<double, int>& hues, double own, const std::vector<double>& extraAscending)
{
    std::vector<double> kept;
    for (;;) {
        // Each round asks both sources for their lowest hue beyond the last one kept and keeps the
        // smaller. This merge keeps the same hues as `keptApart` over the combined sorted list
        // without the folder's own hue. It ends when neither source has a candidate, so no hues
        // keep none.
        const std::optional<double> last = kept.empty() ? std::nullopt : std::optional(kept.back());
        const std::optional<double> listed = lowestBeyond(hues, own, last);
        const std::optional<double> extra = lowestBeyond(extraAscending, last);
        if (!listed && !extra)
            return kept;
        kept.push_back(listed && extra ? std::min(*listed, *extra) : listed ? *listed : *extra);
    }
}

// The midpoint of the widest gap between the kept hues (at least one).
double widestGapMidpoint(const std::vector<double>& kept)
{
    // The lines grow with the siblings: they are built only when someone reads them.
    const bool detailed = log::diagnosticsEnabled();
    if (detailed)
        log::system(QStringLiteral("[Smart]   Deduped hues (%1): ").arg(kept.size()) + degreeList(kept));
    // One hue leaves a single full-circle gap, so its opposite is taken: 350 gives fmod(530, 360)
    // = 170.
    if (kept.size() == 1) {
        const double opposite = std::fmod(kept.front() + 180.0, 360.0);
        log::system(QStringLiteral("[Smart]   Only 1 hue, picking opposite: ") + degrees(opposite));
        return opposite;
    }
    double largest = 0;
    double midpoint = 0;
    for (size_t i = 0; i < kept.size(); ++i) {
        const bool last = i + 1 == kept.size();
        const double farEnd = last ? kept.front() : kept[i + 1];
        // The last gap wraps from the highest hue through 360 to the lowest: 10, 100, 200 give
        // gaps of 90, 100 and 360 - 200 + 10 = 170.
        const double gap = last ? 360.0 - kept[i] + kept.front() : kept[i + 1] - kept[i];
        if (detailed)
            log::system(
                QStringLiteral("[Smart]   Gap %1 → %2: %3").arg(degrees(kept[i]), degrees(farEnd), degrees(gap)));
        // The comparison is strict, so of equal gaps the first one met wins.
        if (gap > largest) {
            largest = gap;
            // The wrap gap's midpoint can pass 360, hence the fmod: for 10, 100, 200 it is 200 +
            // 85 = 285; for 300, 350 it is 350 + 155 = 505, giving 145.
            midpoint = std::fmod(kept[i] + gap * 0.5, 360.0);
        }
    }
    log::system(QStringLiteral("[Smart]   Largest gap: %1, midpoint: %2").arg(degrees(largest), degrees(midpoint)));
    return midpoint;
}

} // namespace

SmartSiblingAnalysis::Measures SmartSiblingAnalysis::Measures::of(const std::optional<ColorizationData>& style)
{
    // An unset style yields `styled` false, so `Listing::summary` skips it. An unset glyph size is
    // held as 0 with `sized` false and stays out of the size mean.
    if (!style)
        return {};
    return {{style->color.saturation, style->color.lightness, style->intensity, style->iconSize.value_or(0)},
            true,
            style->iconSize.has_value()};
}

void SmartSiblingAnalysis::Batch::Tally::add(const Entry& entry, int sign)
{
    if (!entry.style)
        return;
    const ColorizationData& style = *entry.style;
    count += sign;
    if (style.iconSize)
        sizedCount += sign;
    const double hue = wrappedHue(style.color.hue);
    // The hue is wrapped first, so -90 and 270 share one key. A key whose count reaches zero is
    // erased, so the map holds only hues that some folder has, which `lowestBeyond`'s owner check
    // relies on.
    if ((hues[hue] += sign) == 0)
        hues.erase(hue);
    // Voters are filed by style type and keyed by the entry's `order`, so each map's lowest key is
    // that type's first voter in directory order. A removal finds the voter only while the entry
    // still holds the style it was added with.
    std::map<quint64, IconStyle>& voters = styleVoters[static_cast<size_t>(style.iconStyle.type())];
    if (sign > 0)
        voters.emplace(entry.order, style.iconStyle);
    else
        voters.erase(entry.order);
    countGlyph(libraries, style, sign);
}

void SmartSiblingAnalysis::Batch::Listing::append(const QString& path, const QString& name,
                                                  const std::optional<ColorizationData>& style)
{
    // The index is taken before appending, so it is the new entry's place; `folders`, `measures`
    // and `places` stay parallel.
    places.insert(path, folders.size());
    // `nextOrder` only grows, so an appended folder orders after every entry, even after removals.
    folders.append({path, name, style, nextOrder++});
    measures.push_back(Measures::of(style));
    tally.add(folders.last(), 1);
}

std::optional<ColorizationData>
SmartSiblingAnalysis::Batch::Listing::restyle(qsizetype place, const std::optional<ColorizationData>& style)
{
    Entry& entry = folders[place];
    // The old style must leave the tally while the entry still holds it; changing the style first
    // would subtract the wrong hue, style type and glyph.
    tally.add(entry, -1);
    std::optional<ColorizationData> previous = std::exchange(entry.style, style);
    measures[size_t(place)] = Measures::of(style);
    tally.add(entry, 1);
    return previous;
}

void SmartSiblingAnalysis::Batch::Listing::removeAt(qsizetype place)
{
    tally.add(folders[place], -1);
    places.remove(folders[place].path);
    folders.removeAt(place);
    measures.erase(measures.begin() + place);
    // Every later entry moved down one place, so each index above `place` is decremented to keep
    // `places` pointing at the right entries.
    for (qsizetype& index : places) {
        if (index > place)
            --index;
    }
}

SmartSiblingAnalysis::Batch::Listing& SmartSiblingAnalysis::Batch::listing(const QString& parentPath)
{
    // Each parent is listed at most once per batch, and an unreadable parent is cached too, with
    // `readable` false.
    if (const auto found = listings_.find(parentPath); found != listings_.end())
        return *found;
    Q_ASSERT_X(!onWindowThread(), "SmartSiblingAnalysis::Batch", "lists a folder on the GUI thread");
    Listing& listed = listings_[parentPath];
    std::error_code error;
    // The error_code overload reports an unreadable or missing parent instead of throwing, and the
    // listing then stays empty and unreadable.
    std::filesystem::directory_iterator entries(encodeLocalPath(parentPath).toStdString(), error);
    if (error)
        return listed;
    listed.readable = true;
    for (const std::filesystem::directory_entry& entry : entries) {
        const QString name = decodeLocalPath(entry.path().filename().c_str());
        // The type comes with the listing on most file systems; links are never followed.
        if (name.startsWith(u'.') || entry.symlink_status(error).type() != std::filesystem::file_type::directory)
            continue;
        // The cleaned path is the key in `places`, matching the cleaned paths that `scan`,
        // `remember` and `forget` look up.
        const QString path = QDir::cleanPath(decodeLocalPath(entry.path().c_str()));
        // Each sibling's stored attributes are read here only; later questions use this cached
        // style.
        listed.append(path, name, attributes_.storedSettings(path));
    }
    return listed;
}

SmartSiblingAnalysis::Batch::Scan SmartSiblingAnalysis::Batch::scan(const QString& folderPath)
{
    const QString folder = QDir::cleanPath(folderPath);
    const QString parent = QFileInfo(folder).path();
    log::system(QStringLiteral("[Smart] 📂 Scanning siblings in: ") + parent);
    const Listing& listed = listing(parent);
    if (!listed.readable) {
        log::warning(QStringLiteral("[Smart] ⚠️ Could not read directory contents"));
        return {};
    }
    // -1 when the folder itself is not among the listed subfolders, as for a hidden folder.
    const qsizetype own = listed.places.value(folder, -1);
    const qsizetype siblingCount = listed.folders.size() - (own >= 0 ? 1 : 0);
    log::system(QStringLiteral("[Smart] 📁 Found %1 sibling folders").arg(siblingCount));
    if (log::diagnosticsEnabled()) {
        for (qsizetype place = 0; place < listed.folders.size(); ++place) {
            if (place != own)
                logSibling(listed.folders[place].name, listed.folders[place].style);
        }
    }
    return {&listed, own, siblingCount};
}

QList<ColorizationData> SmartSiblingAnalysis::Batch::siblingColorizations(const QString& folderPath)
{
    const Scan scanned = scan(folderPath);
    if (!scanned.listing)
        return {};
    QList<ColorizationData> results;
    for (qsizetype place = 0; place < scanned.listing->folders.size(); ++place) {
        if (place != scanned.own && scanned.listing->folders[place].style)
            results.append(*scanned.listing->folders[place].style);
    }
    log::system(QStringLiteral("[Smart] 📊 %1/%2 siblings have colorization data")
                    .arg(results.size())
                    .arg(scanned.siblingCount));
    return results;
}

SmartSiblingAnalysis::Summary SmartSiblingAnalysis::Batch::summary(const QString& folderPath,
                                                                   const QList<ColorizationData>& extraSiblings)
{
    const Scan scanned = scan(folderPath);
    // With no readable parent, only the extra siblings are summarized.
    if (!scanned.listing)
        return summarize(extraSiblings);
    Summary summary = scanned.listing->summary(scanned.own, extraSiblings);
    // The extras are subtracted, so the logged number counts only styled siblings from the
    // listing.
    log::system(QStringLiteral("[Smart] 📊 %1/%2 siblings have colorization data")
                    .arg(summary.count - extraSiblings.size())
                    .arg(scanned.siblingCount));
    return summary;
}

SmartSiblingAnalysis::Summary SmartSiblingAnalysis::Batch::Listing::summary(qsizetype own,
                                                                            const QList<ColorizationData>& extras) const
{
    // The folder counts against the tally only when it is listed and styled, since an unstyled
    // entry was never added to it.
    const Entry* self = own >= 0 && folders[own].style ? &folders[own] : nullptr;
    const Summary ofExtras = summarize(extras);
    Summary summary;
    // A tally of 5 styled folders that includes the folder itself, plus 2 extras, gives 5 - 1 + 2
    // = 6.
    summary.count = tally.count - (self ? 1 : 0) + ofExtras.count;
    summary.sizedCount = tally.sizedCount - (self && self->style->iconSize ? 1 : 0) + ofExtras.sizedCount;
    if (log::diagnosticsEnabled()) {
        for (qsizetype place = 0; place < folders.size(); ++place) {
            if (place != own && folders[place].style)
                summary.hues.push_back(folders[place].style->color.hue);
        }
        summary.hues.insert(summary.hues.end(), ofExtras.hues.begin(), ofExtras.hues.end());
    }
    std::vector<double> extraHues;
    for (const ColorizationData& extra : extras)
        extraHues.push_back(wrappedHue(extra.color.hue));
    std::sort(extraHues.begin(), extraHues.end());
    // `noHue` when the folder holds no hue, so `lowestBeyond` skips nothing.
    const double ownHue = self ? wrappedHue(self->style->color.hue) : noHue;
    summary.distinctHues = keptApart(tally.hues, ownHue, extraHues);
    // Extras vote after the listed folders, so any new buckets they open come last, as in
    // `summarize` over the combined list.
    summary.votes = votes(self);
    for (const ColorizationData& extra : extras)
        vote(summary.votes, extra.iconStyle);
    summary.libraries = tally.libraries;
    if (self)
        countGlyph(summary.libraries, *self->style, -1);
    for (size_t library = 0; library < summary.libraries.size(); ++library)
        summary.libraries[library] += ofExtras.libraries[library];
    // Unstyled entries and the folder itself are skipped, then the extras follow, so `takeMeans`
    // sees the numbers in the same sequence `summarize` would.
    takeMeans(summary, [&](const auto& take) {
        for (size_t place = 0; place < measures.size(); ++place) {
            if (measures[place].styled && qsizetype(place) != own)
                take(measures[place]);
        }
        for (const ColorizationData& extra : extras)
            take(Measures::of(extra));
    });
    return summary;
}

QList<SmartSiblingAnalysis::StyleVote> SmartSiblingAnalysis::Batch::Listing::votes(const Entry* own) const
{
    struct Bucket {
        quint64 firstOrder;
        StyleVote vote;
    };
    std::vector<Bucket> buckets;
    for (size_t type = 0; type < tally.styleVoters.size(); ++type) {
        const std::map<quint64, IconStyle>& voters = tally.styleVoters[type];
        // The lowest order is this type's first voter. If that voter is the folder itself, the
        // next one stands in, and its style becomes the bucket's style.
        auto first = voters.begin();
        if (own && first != voters.end() && first->first == own->order)
            ++first;
        if (first == voters.end())
            continue;
        // The folder may vote in this type without being its first voter, so membership is checked
        // apart from the skip above.
        const bool ownVotesHere = own && voters.contains(own->order);
        buckets.push_back(
            {first->first,
             {IconStyle::rawValue(first->second.type()), int(voters.size()) - (ownVotesHere ? 1 : 0), first->second}});
    }
    // Sorting by each bucket's first voter puts buckets in order of first appearance, the order
    // `vote` builds from a plain list.
    std::ranges::sort(buckets, {}, &Bucket::firstOrder);
    QList<StyleVote> votes;
    for (const Bucket& bucket : buckets)
        votes.append(bucket.vote);
    return votes;
}

SmartSiblingAnalysis::Batch::Replaced SmartSiblingAnalysis::Batch::remember(const QString& folderPath,
                                                                            const ColorizationData& applied)
{
    const QString folder = QDir::cleanPath(folderPath);
    const QFileInfo info(folder);
    Listing& listed = listing(info.path());
    // A folder that is already listed, from the disk or an earlier `remember`, is restyled in
    // place, and its old style comes back with `listed` true.
    if (const auto place = listed.places.constFind(folder); place != listed.places.cend())
        return {true, listed.restyle(*place, applied)};
    // A new folder joins only a readable parent, and only when its name is not hidden, as a
    // listing would show it; otherwise nothing changes and an empty Replaced comes back.
    if (listed.readable && !info.fileName().startsWith(u'.'))
        listed.append(folder, info.fileName(), applied);
    return {};
}

void SmartSiblingAnalysis::Batch::forget(const QString& folderPath, const Replaced& previous)
{
    const QString folder = QDir::cleanPath(folderPath);
    Listing& listed = listing(QFileInfo(folder).path());
    const auto place = listed.places.constFind(folder);
    if (place == listed.places.cend())
        return;
    // A restyled entry gets its previous style back; an appended one is removed. A folder that
    // `remember` never added is not found above, so nothing happens.
    if (previous.listed)
        listed.restyle(*place, previous.style);
    else
        listed.removeAt(*place);
}

QList<ColorizationData> SmartSiblingAnalysis::siblingColorizations(const ExtendedAttributesManager& attributes,
                                                                   const QString& folderPath)
{
    // A one-off batch: the parent is listed and its siblings' attributes are read for this call
    // alone.
    return Batch(attributes).siblingColorizations(folderPath);
}

double SmartSiblingAnalysis::largestHueGapMidpoint(const QList<HSL>& colors)
{
    if (colors.isEmpty())
        return randomHue();
    std::vector<double> hues;
    for (const HSL& color : colors)
        hues.push_back(wrappedHue(color.hue));
    std::sort(hues.begin(), hues.end());
    // `keptApart` of a non-empty list keeps at least the lowest hue, as `widestGapMidpoint` needs.
    return widestGapMidpoint(keptApart(hues));
}

HSL SmartSiblingAnalysis::Summary::suggestedColor() const
{
    // Without styled siblings, a random hue with saturation 70 and lightness 50 is proposed.
    if (count == 0) {
        const double hue = randomHue();
        log::system(QStringLiteral("[Smart] 🎨 No sibling colors found, using random: hue=") + whole(hue) + u'°');
        return {hue, 70, 50};
    }
    log::system(QStringLiteral("[Smart] 🎨 Computing color from %1 sibling colors").arg(count));
    if (log::diagnosticsEnabled()) // a line as long as the siblings are many
        log::system(QStringLiteral("[Smart]   Sibling hues: ") + degreeList(hues));
    const double hue = widestGapMidpoint(distinctHues);
    // The means are kept to 30...100 saturation and 25...75 lightness, so a mean saturation of 12
    // proposes 30.
    const double s = std::clamp(saturation, 30.0, 100.0);
    const double l = std::clamp(lightness, 25.0, 75.0);
    log::system(QStringLiteral("[Smart]   → Largest gap midpoint: ") + degrees(hue));
    log::system(QStringLiteral("[Smart]   → Avg saturation: %1 → clamped: %2").arg(whole(saturation), whole(s)));
    log::system(QStringLiteral("[Smart]   → Avg lightness: %1 → clamped: %2").arg(whole(lightness), whole(l)));
    log::system(QStringLiteral("[Smart]   → Result: HSL(%1, %2, %3)").arg(whole(hue), whole(s), whole(l)));
    return {hue, s, l};
}

double SmartSiblingAnalysis::Summary::suggestedIntensity() const
{
    if (count == 0) {
        log::system(QStringLiteral("[Smart] 💪 No siblings, using default intensity: 0.6"));
        return defaultIntensity;
    }
    log::system(QStringLiteral("[Smart] 💪 Avg intensity from %1 siblings: %2")
                    .arg(count)
                    .arg(QString::asprintf("%.2f", intensity)));
    // The log shows the raw mean and only the returned value is clamped, so a mean of 1.4 returns
    // 1.
    return std::clamp(intensity, minimumIntensity, maximumIntensity);
}

double SmartSiblingAnalysis::Summary::suggestedIconSize() const
{
    if (sizedCount == 0) {
        log::system(QStringLiteral("[Smart] 📐 No siblings with icon size, using default: 170"));
        return defaultIconSize;
    }
    log::system(QStringLiteral("[Smart] 📐 Avg icon size from %1 siblings: %2").arg(sizedCount).arg(whole(iconSize)));
    // The mean covers only siblings that have a glyph size; a mean of 260 returns 240.
    return std::clamp(iconSize, minimumIconSize, maximumIconSize);
}

IconStyle SmartSiblingAnalysis::Summary::suggestedStyle() const
{
    if (votes.isEmpty()) {
        log::system(QStringLiteral("[Smart] 🎭 No siblings, using default style: .vibrant"));
        return IconStyle::vibrant();
    }
    // A tie for the highest count goes to the bucket met first.
    const StyleVote* winner = &votes.front();
    for (const StyleVote& vote : votes) {
        if (vote.count > winner->count)
            winner = &vote;
    }
    log::system(QStringLiteral("[Smart] 🎭 Icon style votes: ") + voteSummary(votes).join(u", "));
    log::system(QStringLiteral("[Smart]   → Winner: %1 (%2 votes)").arg(winner->name).arg(winner->count));
    return winner->style;
}

QStringList SmartSiblingAnalysis::voteSummary(const QList<StyleVote>& votes)
{
    QStringList summary;
    for (const StyleVote& vote : votes)
        summary.append(vote.name + u'=' + QString::number(vote.count));
    return summary;
}

SmartSiblingAnalysis::LibraryCounts SmartSiblingAnalysis::libraryCounts(const QList<ColorizationData>& siblings)
{
    LibraryCounts counts{};
    for (const ColorizationData& sibling : siblings)
        countGlyph(counts, sibling);
    return counts;
}

SmartSiblingAnalysis::Summary SmartSiblingAnalysis::summarize(const QList<ColorizationData>& siblings)
{
    Summary summary;
    summary.count = siblings.size();
    const bool detailed = log::diagnosticsEnabled();
    std::vector<double> ascending;
    for (const ColorizationData& sibling : siblings) {
        ascending.push_back(wrappedHue(sibling.color.hue));
        if (detailed)
            summary.hues.push_back(sibling.color.hue);
        if (sibling.iconSize)
            ++summary.sizedCount;
        vote(summary.votes, sibling.iconStyle);
    }
    std::sort(ascending.begin(), ascending.end());
    // Hues are wrapped and sorted before thinning, since `keptApart` needs ascending input; `hues`
    // keeps the raw values for the log only.
    summary.distinctHues = keptApart(ascending);
    summary.libraries = libraryCounts(siblings);
    takeMeans(summary, [&](const auto& take) {
        for (const ColorizationData& sibling : siblings)
            take(Measures::of(sibling));
    });
    return summary;
}

} // namespace pigmo
