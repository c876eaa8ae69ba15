/*
 * Reads or builds the keyword index on a serial worker, publishes it under a mutex, and ranks
 * icons for folder names and search texts against one snapshot of it. `buildIndexIfNeeded` and
 * `rebuildIndex` queue `runBuild`, which loads the catalogues while the cache file is read, builds
 * only when the file gives nothing, publishes, and then writes the file. Readers take their
 * snapshot through `index()`, and `rankIcons` hands it to a `Scorer`. The Scorer keeps the best
 * match for each icon and query word, averages those matches, scales variants down and partially
 * sorts the result. `findIcon` tries a country flag first, then the top match in one library, then
 * a random icon.
 */
#include "smart/SmartIconService.h"

#include "base/Log.h"
#include "catalogue/IconsModel.h"
#include "smart/KeywordIndexCache.h"
#include "smart/QueryTokenizer.h"
#include "smart/SmartPreferences.h"
#include "smart/TextFolding.h"
#include "storage/BundleResources.h"

#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <future>
#include <malloc.h>
#include <tuple>

namespace pigmo {
namespace {

// A posting with a negative relevance counts as 3, which makes its weight exactly `tagMatchWeight`
// (3 / 3.0 × 0.6 = 0.6); relevance 5 gives 1.0 and relevance 1 gives 0.2.
constexpr int neutralRelevance = 3;
// Scales both the raw score and the weight of a prefix match: a name prefix gets 0.8, and a
// keyword-file prefix with relevance 3 gets 0.6 × 0.8 = 0.48.
constexpr double prefixFactor = 0.8;

// One cell per matched icon and query word; a null `keyword` means the word has not matched that
// icon yet.
struct BestWordMatch {
    const QString* keyword = nullptr; // owned by the index snapshot the scoring reads
    double rawScore = 0;
    bool isNameMatch = false;
    int relevance = 0;
    double weightedScore = 0;
};

// Scores the icons of one index snapshot against the words of one text.
class Scorer {
public:
    // Holds references only, so the index and the library set must outlive the Scorer. Rows and
    // cells are never reset, so one Scorer serves a single `rank` call.
    Scorer(const KeywordIndex& index, const std::optional<LibrarySet>& libraries)
        : index_(index)
        , libraries_(libraries)
    {
    }

    // The best `limit` candidates (all of them for a negative limit), best first; equal scores keep the
    // order in which their icons were first matched.
    QList<SmartIconService::ScoredIcon> rank(const QStringList& words, bool allowPrefix, qsizetype limit)
    {
        // Must be set before any `record`, because `record` grows `cells_` by this many cells per
        // new row.
        wordCount_ = static_cast<size_t>(words.size());
        for (size_t word = 0; word < wordCount_; ++word) {
            const QString& text = words[static_cast<qsizetype>(word)];
            // Exact matches go first. A prefix match later replaces one only when it weighs
            // strictly more. Prefixes are tried only from two graphemes on, so a one-letter word
            // does not pull in every keyword that begins with it.
            matchExact(word, text);
            if (allowPrefix && text::hasAtLeastGraphemes(text, 2))
                matchPrefixes(word, text);
        }
        return ranked(words, limit);
    }

private:
    // `row` indexes `rowIcons_` and also breaks ties between equal scores.
    struct Candidate {
        uint32_t row;
        double score;
        double rawScore;
    };

    bool accepts(const KeywordIndex::IconEntry& icon) const
    {
        // With no set given, every library is accepted.
        return !libraries_ || libraries_->contains(icon.library);
    }

    void matchExact(size_t word, const QString& text)
    {
        for (const KeywordIndex::Posting& posting : index_.postings(text)) {
            if (!accepts(index_.iconAt(posting.icon)))
                continue;
            // Example: a keyword-file posting with relevance 4 weighs 4 / 3.0 × 0.6 = 0.8, while a
            // name token always weighs 1.0 whatever its relevance.
            const int relevance = posting.relevance >= 0 ? posting.relevance : neutralRelevance;
            const double weighted = posting.isNameToken ? 1.0 : relevance / 3.0 * SmartIconService::tagMatchWeight;
            // `&text` points into the caller's `words`, which live through the whole `rank` call,
            // including the `scored` step that reads it.
            record(posting.icon, word, {&text, 1.0, posting.isNameToken, relevance, weighted});
        }
    }

    void matchPrefixes(size_t word, const QString& text)
    {
        // Each keyword the index reports as an extension of `text`, together with its postings.
        // The keyword reference belongs to the index, which outlives this Scorer.
        index_.forEachExtension(text, [&](const QString& keyword, std::span<const KeywordIndex::Posting> postings) {
            for (const KeywordIndex::Posting& posting : postings) {
                if (!accepts(index_.iconAt(posting.icon)))
                    continue;
                const int relevance = posting.relevance >= 0 ? posting.relevance : neutralRelevance;
                const double weighted = posting.isNameToken
                                            ? prefixFactor
                                            : relevance / 3.0 * (SmartIconService::tagMatchWeight * prefixFactor);
                record(posting.icon, word, {&keyword, prefixFactor, posting.isNameToken, relevance, weighted});
            }
        });
    }

    // Keeps, per icon and word, the match with the strictly highest weighted score above 0.
    void record(uint32_t icon, size_t word, const BestWordMatch& match)
    {
        // Rows are numbered in order of first match. Example: the third icon to match gets row 2,
        // whose cells run from 2 × W to 2 × W + W − 1.
        auto row = rows_.constFind(icon);
        if (row == rows_.constEnd()) {
            // An icon gets no row, and no cells, until a match with a positive weight arrives.
            if (match.weightedScore <= 0)
                return;
            row = rows_.insert(icon, static_cast<uint32_t>(rowIcons_.size()));
            rowIcons_.push_back(icon);
            // The new cells are value-initialised, so their keyword is null and their score is 0.
            cells_.resize(cells_.size() + wordCount_);
        }
        BestWordMatch& best = cells_[row.value() * wordCount_ + word];
        // A later match of equal weight does not replace the earlier one, so the first keyword
        // found is kept.
        if (best.keyword ? match.weightedScore > best.weightedScore : match.weightedScore > 0)
            best = match;
    }

    QList<SmartIconService::ScoredIcon> ranked(const QStringList& words, qsizetype limit) const
    {
        std::vector<Candidate> candidates;
        candidates.reserve(rowIcons_.size());
        for (uint32_t row = 0; row < rowIcons_.size(); ++row) {
            double total = 0;
            for (size_t word = 0; word < wordCount_; ++word)
                total += cells_[row * wordCount_ + word].weightedScore;
            // Unmatched words count as 0 in the mean. Example: two words, one exact name match and
            // one miss, give (1.0 + 0) / 2 = 0.5.
            const double rawScore = total / static_cast<double>(wordCount_);
            const KeywordIndex::IconEntry& icon = index_.iconAt(rowIcons_[row]);
            // Only multi-token icons that have a base icon are penalised. Example: tokenCount 3
            // gives a factor of 1 / (2 × 0.15 + 1) ≈ 0.769, so 0.5 becomes ≈ 0.385.
            const bool variant = icon.tokenCount >= 2 && icon.hasBaseIcon;
            const double factor = 1.0 / ((icon.tokenCount - 1) * SmartIconService::compactnessAlpha + 1.0);
            candidates.push_back({row, variant ? rawScore * factor : rawScore, rawScore});
        }
        // Ties fall back to the row number, which keeps the order of first match and makes the
        // order total, so the partial sort is deterministic.
        const auto better = [](const Candidate& a, const Candidate& b) {
            return a.score != b.score ? a.score > b.score : a.row < b.row;
        };
        // A negative limit means all candidates, and a larger limit is clamped to the count. A
        // limit of 0 yields an empty list.
        const auto count = static_cast<size_t>(limit < 0 ? qsizetype(candidates.size())
                                                         : std::min<qsizetype>(limit, qsizetype(candidates.size())));
        std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(count), candidates.end(),
                          better);
        QList<SmartIconService::ScoredIcon> result;
        result.reserve(static_cast<qsizetype>(count));
        for (size_t i = 0; i < count; ++i)
            result.append(scored(candidates[i], words));
        return result;
    }

    SmartIconService::ScoredIcon scored(const Candidate& candidate, const QStringList& words) const
    {
        const KeywordIndex::IconEntry& icon = index_.iconAt(rowIcons_[candidate.row]);
        // `score` is the value after the compactness factor; `rawScore` is the plain mean.
        SmartIconService::ScoredIcon result{icon.key, candidate.score, candidate.rawScore, icon.tokenCount, {}};
        result.wordMatches.reserve(static_cast<qsizetype>(wordCount_));
        for (size_t word = 0; word < wordCount_; ++word) {
            const BestWordMatch& best = cells_[candidate.row * wordCount_ + word];
            const QString& queryWord = words[static_cast<qsizetype>(word)];
            // An unmatched word still gets an entry, so `wordMatches` always holds one entry per
            // query word, in query order.
            if (best.keyword)
                result.wordMatches.append(
                    {queryWord, *best.keyword, best.rawScore, best.isNameMatch, best.relevance, best.weightedScore});
            else
                result.wordMatches.append({queryWord, std::nullopt, 0, false, 0, 0});
        }
        return result;
    }

    const KeywordIndex& index_;
    const std::optional<LibrarySet>& libraries_;
    size_t wordCount_ = 0;
    // Maps an icon position from the postings to its row here.
    QHash<uint32_t, uint32_t> rows_;   // icon position -> row
    std::vector<uint32_t> rowIcons_;   // row -> icon position, in order of first match
    std::vector<BestWordMatch> cells_; // row * wordCount_ + word
};

QList<SmartIconService::ScoredIcon> rankIcons(const KeywordIndex* index, const QString& text,
                                              const std::optional<LibrarySet>& libraries, bool allowPrefix,
                                              qsizetype limit)
{
    // A null index is what `index()` gives before the index is ready.
    if (!index)
        return {};
    const QStringList words = tokenize(text);
    // Returning here also keeps `wordCount_` from being 0, which would divide by zero in `ranked`.
    if (words.isEmpty())
        return {};
    return Scorer(*index, libraries).rank(words, allowPrefix, limit);
}

// "photo→photos*, album→∅": per query word the matched keyword, "*" for a keyword-file match.
QString matchSummary(const SmartIconService::ScoredIcon& candidate)
{
    // Used only to build the log line of `findIcon`.
    QStringList items;
    for (const SmartIconService::QueryWordMatch& match : candidate.wordMatches) {
        if (match.matchedKeyword)
            items.append(match.queryWord + u'→' + *match.matchedKeyword +
                         (match.isNameMatch ? QString() : QStringLiteral("*")));
        else
            items.append(match.queryWord + QStringLiteral("→∅"));
    }
    return items.join(u", ");
}

// Code points in the letter and mark categories.
int letterCount(const QString& text)
{
    int count = 0;
    // Works on UCS-4, so a character outside the BMP counts once rather than as two UTF-16 units.
    for (const uint point : text.toUcs4()) {
        switch (QChar::category(point)) {
        case QChar::Letter_Uppercase:
        case QChar::Letter_Lowercase:
        case QChar::Letter_Titlecase:
        case QChar::Letter_Modifier:
        case QChar::Letter_Other:
        case QChar::Mark_NonSpacing:
        case QChar::Mark_SpacingCombining:
        case QChar::Mark_Enclosing:
            ++count;
            break;
        default:
            break;
        }
    }
    return count;
}

} // namespace

// `icons` is captured by reference in both lambdas, so it must outlive the service's builds.
SmartIconService::SourcesProvider SmartIconService::bundleSources(const IconsModel& icons)
{
    // The catalogues are taken on the build's worker, where they load (on the first build) while the keyword
    // files are read.
    return [&icons] {
        // The catalogue list is left empty and a loader is given instead, which `runBuild` calls
        // on the worker.
        return IndexSources{
            {}, smart::selectedFolderLanguages(), BundleResources::path(QStringLiteral("keywords")), [&icons] {
                return IconCatalogues{icons.lucideIcons(), icons.sfIcons(), icons.emojisIcons()};
            }};
    };
}

SmartIconService::SmartIconService(SourcesProvider sources, QObject* parent)
    : QObject(parent)
    , sources_(std::move(sources))
{
}

SmartIconService::~SmartIconService()
{
    // Stops the worker before the members it uses are destroyed, since queued tasks capture
    // `this`.
    shutdown();
}

void SmartIconService::shutdown()
{
    {
        MutexLock lock(mutex_);
        // Set under the lock so that the delay loop in `runBuild` cannot miss it between its check
        // and its wait.
        stopping_ = true;
    }
    stateChanged_.notify_all(); // ends a test delay at once
    buildQueue_.shutdown();
}

void SmartIconService::buildIndexIfNeeded()
{
    {
        MutexLock lock(mutex_);
        // `loading_` is set under the same lock before submitting, so a concurrent caller cannot
        // queue a second build.
        if (ready_ || loading_)
            return;
        loading_ = true;
    }
    buildQueue_.submit([this] { runBuild(); });
}

void SmartIconService::rebuildIndex()
{
    // The flags are flipped inside the task, so the old index keeps being served until the rebuild
    // actually starts on the worker.
    buildQueue_.submit([this] {
        {
            MutexLock lock(mutex_);
            ready_ = false;
            loading_ = true;
        }
        runBuild();
    });
}

void SmartIconService::runBuild()
{
    // The delay is read on the worker, so a delay set before the task runs applies to it.
    const std::chrono::milliseconds delay(buildDelayMs_.load());
    if (delay.count() > 0) {
        const auto deadline = std::chrono::steady_clock::now() + delay;
        MutexLock lock(mutex_);
        // The loop absorbs spurious wake-ups. It ends at the deadline or on `stopping_`, and a
        // stop returns without publishing anything.
        while (!stopping_) {
            if (lock.waitUntil(stateChanged_, deadline) == std::cv_status::timeout)
                break;
        }
        if (stopping_)
            return;
    }
    // The provider is called on the worker thread.
    IndexSources sources = sources_();
    // The cache names its icons by their place in the catalogues: the file is read while they load.
    std::shared_future<IconCatalogues> catalogues =
        std::async(sources.loadCatalogues ? std::launch::async : std::launch::deferred, [&sources] {
            return sources.loadCatalogues ? sources.loadCatalogues() : sources.catalogues;
        }).share();
    // Needs only the keyword files and languages, so it runs while the catalogues load.
    const QByteArray filesKey = KeywordIndexCache::keywordFilesKey(sources);
    const QString cache = KeywordIndexCache::filePath();
    std::shared_ptr<const KeywordIndex> index =
        KeywordIndexCache::read(cache, filesKey, [&catalogues]() -> const IconCatalogues& { return catalogues.get(); });
    // This waits for the loader before `sources` is modified, since the task reads `sources` by
    // reference.
    sources.catalogues = catalogues.get();
    sources.loadCatalogues = nullptr;
    // The build happens only when the cache gave no index.
    const bool built = !index;
    if (built) {
        index = KeywordIndex::build(sources);
        // A build leaves megabytes of freed temporaries (parsed files, unsorted postings) spread over the
        // heaps: they go back to the system instead of raising every later peak.
        malloc_trim(0);
    } else {
        log::system(QStringLiteral("[SmartIcon] ✅ Keyword index read: %1 keywords, %2 icons")
                        .arg(index->keywordCount())
                        .arg(index->iconCount()));
    }
    // Publishing comes before the file write, so readers do not wait on the disk.
    publish(index);
    // Kept for the next start once this one has its index; a shutdown waits for it.
    if (built &&
        !KeywordIndexCache::write(cache, *index, filesKey + KeywordIndexCache::cataloguesKey(sources.catalogues)))
        log::system(QStringLiteral("[SmartIcon] The keyword index could not be kept in ") + cache);
}

void SmartIconService::publish(std::shared_ptr<const KeywordIndex> index)
{
    {
        MutexLock lock(mutex_);
        latest_ = std::move(index);
        ready_ = true;
        loading_ = false;
    }
    // Notified after the lock is released. The signal is emitted on the worker thread.
    stateChanged_.notify_all();
    Q_EMIT indexReady();
}

bool SmartIconService::isReady() const
{
    MutexLock lock(mutex_);
    return ready_;
}

bool SmartIconService::isLoading() const
{
    MutexLock lock(mutex_);
    return loading_;
}

bool SmartIconService::waitUntilReady(std::chrono::milliseconds timeout)
{
    // Requests a build itself, so a waiter never blocks on an index that nobody is building.
    buildIndexIfNeeded();
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    MutexLock lock(mutex_);
    // Re-checks `ready_` after every wake-up. At the deadline it returns whatever state the index
    // is in.
    while (!ready_) {
        if (lock.waitUntil(stateChanged_, deadline) == std::cv_status::timeout)
            break;
    }
    return ready_;
}

std::shared_ptr<const KeywordIndex> SmartIconService::index() const
{
    MutexLock lock(mutex_);
    // `latest_` is kept during a rebuild but hidden here, so readers see "not ready" just as
    // before the first build.
    return ready_ ? latest_ : nullptr;
}

void SmartIconService::setBuildDelayForTesting(std::chrono::milliseconds delay)
{
    // Atomic, so a test thread can set it while the worker reads it.
    buildDelayMs_.store(delay.count());
}

std::optional<Icon> SmartIconService::findIcon(const QString& folderName,
                                               const SmartSiblingAnalysis::LibraryCounts& siblingGlyphs)
{
    log::system(QStringLiteral("[SmartIcon] 🔍 Searching icon for folder: '") + folderName + u'\'');
    // The snapshot keeps this index alive for the whole call, even if a rebuild publishes another
    // one meanwhile.
    const std::shared_ptr<const KeywordIndex> snapshot = index();
    if (!snapshot) {
        log::system(QStringLiteral("[SmartIcon] ⏳ Not ready yet (still loading)"));
        // Asks for a build so that a later call can answer.
        buildIndexIfNeeded();
        return std::nullopt;
    }

    const QString normalized = text::normalizeKeyword(folderName);
    // The flag goes before scoring and the library filter. If the catalogue has no emoji with that
    // key, scoring takes over.
    if (const std::optional<QString> flag = snapshot->countryFlag(normalized)) {
        if (const KeywordIndex::IconEntry* entry = snapshot->iconForKey(QStringLiteral("emoji:") + *flag)) {
            log::system(QStringLiteral("[SmartIcon]   🏳️  Country-flag override matched '") + normalized +
                        QStringLiteral("' → ") + *flag);
            return entry->icon;
        }
    }

    const LibrarySet libraries = majorityLibrary(siblingGlyphs);
    // Folder names use exact matches only and the ten best candidates, which are all logged.
    const QList<ScoredIcon> top = rankIcons(snapshot.get(), folderName, libraries, false, 10);
    log::system(QStringLiteral("[SmartIcon]   📊 Top 10 matches:"));
    for (qsizetype i = 0; i < top.size(); ++i) {
        log::system(QStringLiteral("[SmartIcon]     %1. %2 (score: %3, via: %4)")
                        .arg(i + 1)
                        .arg(top[i].key, QString::asprintf("%.3f", top[i].score), matchSummary(top[i])));
    }
    if (!top.isEmpty()) {
        // A key that is not in the snapshot falls through to the random fallback.
        if (const KeywordIndex::IconEntry* entry = snapshot->iconForKey(top.front().key)) {
            log::system(QStringLiteral("[SmartIcon]   → Selected: '%1' (score: %2)")
                            .arg(top.front().key, QString::asprintf("%.3f", top.front().score)));
            return entry->icon;
        }
    }

    const int letters = letterCount(folderName);
    // Example: "ok" (2 letters) gives nothing, while "Docs" (4) gives a random icon. Digits and
    // punctuation do not count as letters.
    if (letters >= 4) {
        log::system(QStringLiteral("[SmartIcon] ❌ No matches found, falling back to random icon"));
        return randomIcon(libraries);
    }
    log::system(QStringLiteral("[SmartIcon] ❌ No matches found, skipping random fallback (only %1 letters in name)")
                    .arg(letters));
    return std::nullopt;
}

QList<SmartIconService::IconMatch> SmartIconService::searchIcons(const QString& query, int limit, LibraryFilter library,
                                                                 bool allowPrefix) const
{
    const std::shared_ptr<const KeywordIndex> snapshot = index();
    // This check also keeps a non-positive limit away from `rankIcons`, where a negative limit
    // would mean every candidate.
    if (!snapshot || limit <= 0)
        return {};
    QList<IconMatch> matches;
    for (const ScoredIcon& candidate : rankIcons(snapshot.get(), query, librariesFor(library), allowPrefix, limit)) {
        // Candidates whose key the snapshot cannot resolve are dropped, so the result can hold
        // fewer than `limit` entries.
        const KeywordIndex::IconEntry* entry = snapshot->iconForKey(candidate.key);
        if (!entry)
            continue;
        matches.append({QUuid::createUuid(), entry->icon, candidate.score, candidate.rawScore, candidate.tokenCount,
                        libraryName(entry->library), candidate.wordMatches});
    }
    return matches;
}

QList<SmartIconService::ScoredIcon>
SmartIconService::scoreIcons(const QString& text, const std::optional<LibrarySet>& libraries, bool allowPrefix) const
{
    // A null snapshot yields an empty list, and -1 asks for every candidate.
    return rankIcons(index().get(), text, libraries, allowPrefix, -1);
}

LibrarySet SmartIconService::majorityLibrary(const SmartSiblingAnalysis::LibraryCounts& siblingGlyphs) const
{
    // Must follow the order of the fields in `LibraryCounts`; the assertion checks only the count.
    constexpr std::array libraries = {IconLibrary::lucide, IconLibrary::sf, IconLibrary::emoji, IconLibrary::custom};
    static_assert(libraries.size() == std::tuple_size_v<SmartSiblingAnalysis::LibraryCounts>);
    const auto highest = std::max_element(siblingGlyphs.begin(), siblingGlyphs.end());
    // The result is strict only when one count alone is highest. Example: {2, 2, 0, 0} and {0, 0,
    // 0, 0} fall back to the preference, and so does {0, 0, 0, 3}, because custom icons are never
    // the winner.
    const bool strict = std::count(siblingGlyphs.begin(), siblingGlyphs.end(), *highest) == 1;
    const IconLibrary winner = libraries[static_cast<size_t>(highest - siblingGlyphs.begin())];
    if (strict && winner != IconLibrary::custom) {
        log::system(
            QStringLiteral("[SmartIcon]   📚 Majority library: %1 (%2 icons)").arg(libraryName(winner)).arg(*highest));
        return {winner};
    }
    const IconLibrary preferred = smart::preferredIconLibrary();
    log::system(QStringLiteral("[SmartIcon]   📚 No sibling signal, using preference: ") + libraryName(preferred));
    return {preferred};
}

std::optional<Icon> SmartIconService::randomIcon(const std::optional<LibrarySet>& library) const
{
    // Reads `latest_` directly rather than through `index()`, so a rebuild in progress still gives
    // the previous catalogues.
    std::shared_ptr<const KeywordIndex> latest;
    {
        MutexLock lock(mutex_);
        latest = latest_;
    }
    // With no index published yet, the provider is called on the caller's thread and only its
    // `catalogues` field is used.
    const IconCatalogues catalogues = latest ? latest->catalogues() : sources_().catalogues;
    // Any library other than sf or emoji, custom included, falls to the lucide list.
    const IconLibrary chosen = library ? library->first().value_or(IconLibrary::lucide) : IconLibrary::lucide;
    const QList<Icon>& icons = chosen == IconLibrary::sf      ? catalogues.sf
                               : chosen == IconLibrary::emoji ? catalogues.emoji
                                                              : catalogues.lucide;
    if (icons.isEmpty())
        return std::nullopt;
    // `bounded` gives a uniform position in [0, size).
    return icons.at(static_cast<qsizetype>(QRandomGenerator::global()->bounded(static_cast<quint64>(icons.size()))));
}

bool SmartIconService::hasBaseIcon(const QString& key) const
{
    const std::shared_ptr<const KeywordIndex> snapshot = index();
    // The answer is false while the index is not ready.
    return snapshot && snapshot->hasBaseIcon(key);
}

} // namespace pigmo
