// The bundle data under resources/: the generated keyword files and catalogues must have the shapes the
// program reads, point only at icons that ship, and the artwork must fit the renderer.

#include "storage/BundleResources.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <QColor>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QTextBoundaryFinder>

#include <memory>
#include <string>
#include <utility>

using namespace pigmo;
namespace dom = simdjson::dom;

namespace {

// Each code names a pair of files, keywords/lucide_keywords_<code>.json and
// keywords/emoji_keywords_<code>.json. The tests that loop over languages read both files for
// every code here.
const QStringList languageCodes = {QStringLiteral("en"),      QStringLiteral("fr"), QStringLiteral("it"),
                                   QStringLiteral("de"),      QStringLiteral("es"), QStringLiteral("pt-BR"),
                                   QStringLiteral("zh-Hans"), QStringLiteral("ja"), QStringLiteral("ko"),
                                   QStringLiteral("ru"),      QStringLiteral("cs")};

// Resolves the path under the bundle directory through BundleResources::path. A file that cannot
// be opened yields an empty array rather than an error, so a missing JSON file shows up later as a
// failed parse.
QByteArray readResource(const QString& relative)
{
    QFile file(BundleResources::path(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A parsed resource; `root` lives as long as the document.
struct Document {
    // root points into the memory this parser owns, so the two travel together and readJson hands
    // the pair out behind a unique_ptr instead of copying it.
    dom::parser parser;
    dom::element root;
    bool parsed = false;
};

std::unique_ptr<Document> readJson(const QString& relative)
{
    auto document = std::make_unique<Document>();
    const QByteArray text = readResource(relative);
    // get returns an error code that is zero on success, hence the negation. Empty text from a
    // missing file does not parse, so parsed stays false.
    document->parsed = !document->parser.parse(text.constData(), size_t(text.size())).get(document->root);
    return document;
}

QString text(std::string_view s)
{
    // A string_view is not null-terminated, so the length is passed explicitly.
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Lower-cased, diacritics folded and trimmed: the form in which folder names are compared.
QString folded(const QString& name)
{
    QString out;
    // Decomposition splits an accented letter into its base and a combining mark, and isMark drops
    // the mark. For example, "Česko" becomes "cesko".
    for (const QChar c : name.toLower().normalized(QString::NormalizationForm_D))
        if (!c.isMark())
            out.append(c);
    return out.trimmed();
}

// Counts grapheme clusters rather than UTF-16 units, so a letter followed by a combining mark
// counts as one.
int graphemeCount(const QString& word)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, word);
    int count = 0;
    // toNextBoundary returns -1 once it passes the last boundary. The boundaries after each
    // cluster are counted, so "写真" gives 2.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

// Emoji of the catalogue, read the way the catalogue reader takes them: the first piece after the
// first "#" of every line that has ";" and "#" and is no comment.
QSet<QString> catalogueEmoji()
{
    QSet<QString> emoji;
    // For a line such as "1F600 ; fully-qualified # 😀 E1.0 grinning face", the first piece after
    // "#" is 😀.
    for (const QString& line : QString::fromUtf8(readResource(QStringLiteral("catalogues/emojis.txt"))).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#') || !line.contains(u';') || !line.contains(u'#'))
            continue;
        // SkipEmptyParts keeps the space right after "#" from producing an empty first piece.
        const QStringList pieces = line.mid(line.indexOf(u'#') + 1).split(u' ', Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            emoji.insert(pieces.first());
    }
    return emoji;
}

QSet<QString> denyListedFlagNames()
{
    // EXPECT rather than ASSERT, because gtest's ASSERT only compiles in functions returning void.
    // If the file fails to open, readAll gives nothing and the set comes back empty.
    QFile file(QStringLiteral(PIGMO_FLAG_DENY_LIST));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << PIGMO_FLAG_DENY_LIST;
    QSet<QString> names;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        // Keeps only the text before the first "#". Whole comment lines and blank lines reduce to
        // empty strings and are skipped.
        const QString name = line.section(u'#', 0, 0).trimmed();
        if (!name.isEmpty())
            names.insert(name);
    }
    return names;
}

// A keyword file: object of icon -> object of keyword -> integer relevance 1...3. Every keyword is a
// single lower-case word of at least two characters, as the program's tokeniser produces them.
void expectKeywordFileShape(const Document& file, const QString& name)
{
    // Whitespace, hyphen, underscore or period inside a keyword would mean it is not a single
    // word.
    static const QRegularExpression separator(QStringLiteral("[\\s\\-_.]"));
    dom::object icons;
    // Fails when the file did not parse or its root is not an object. ASSERT then returns from
    // this void helper, skipping the loops.
    ASSERT_TRUE(file.parsed && !file.root.get(icons)) << name.toStdString();
    ASSERT_GT(icons.size(), 0u) << name.toStdString();
    for (const auto [icon, value] : icons) {
        dom::object keywords;
        ASSERT_FALSE(value.get(keywords)) << name.toStdString() << " " << icon;
        EXPECT_GT(keywords.size(), 0u) << name.toStdString() << " " << icon;
        for (const auto [keyword, relevance] : keywords) {
            int64_t number = 0;
            // get into int64_t fails for a non-integer value such as "2" or 2.5, so relevance must
            // be a JSON integer.
            ASSERT_FALSE(relevance.get(number)) << name.toStdString() << " " << icon << " " << keyword;
            EXPECT_GE(number, 1) << icon << " " << keyword;
            EXPECT_LE(number, 3) << icon << " " << keyword;
            const QString word = text(keyword);
            EXPECT_EQ(word, word.toLower()) << icon << " " << keyword;
            // Grapheme count rather than length, so two-character CJK words like "写真" pass while a
            // single accented letter does not.
            EXPECT_GE(graphemeCount(word), 2) << icon << " " << keyword;
            EXPECT_FALSE(word.contains(separator)) << icon << " " << keyword;
        }
    }
}

// The members of a parsed object (none when it is not one).
dom::object objectOf(const Document& file)
{
    dom::object object;
    // An unparsed file or a non-object root gives an empty object, so loops over the result run
    // zero times.
    return file.parsed && !file.root.get(object) ? object : dom::object();
}

bool hasKeyword(const Document& file, std::string_view keyword)
{
    for (const auto [icon, keywords] : objectOf(file)) {
        // at_key reports an error when the key is absent. The search stops at the first icon whose
        // keyword object has the keyword.
        if (!keywords.at_key(keyword).error())
            return true;
    }
    return false;
}

} // namespace

TEST(ResourcesTest, EveryLanguageHasBothKeywordFilesInTheirShape)
{
    for (const QString& code : languageCodes) {
        for (const QString& kind : {QStringLiteral("lucide_keywords_"), QStringLiteral("emoji_keywords_")}) {
            const QString name = QStringLiteral("keywords/") + kind + code + QStringLiteral(".json");
            SCOPED_TRACE(name.toStdString());
            expectKeywordFileShape(*readJson(name), name);
        }
    }
}

TEST(ResourcesTest, LucideKeywordsNameShippedIconsAndEmojiKeywordsCatalogueEmoji)
{
    const QSet<QString> emoji = catalogueEmoji();
    for (const QString& code : languageCodes) {
        const auto lucide = readJson(QStringLiteral("keywords/lucide_keywords_%1.json").arg(code));
        // Every icon key in every language must have a matching lucide/<icon>.svg in the bundle.
        for (const auto [icon, keywords] : objectOf(*lucide))
            EXPECT_TRUE(QFileInfo::exists(BundleResources::path(QStringLiteral("lucide/%1.svg").arg(text(icon)))))
                << code.toStdString() << ": " << icon;
        const auto emojiKeywords = readJson(QStringLiteral("keywords/emoji_keywords_%1.json").arg(code));
        // Emoji keys must match the catalogue strings exactly, including any variation selector.
        for (const auto [key, keywords] : objectOf(*emojiKeywords))
            EXPECT_TRUE(emoji.contains(text(key))) << code.toStdString() << ": " << key;
    }
}

TEST(ResourcesTest, FolderNamesInSeveralLanguagesAreKeywords)
{
    // Each lookup searches every icon's keywords in the file for that one language.
    const auto expectKeyword = [](const char* code, std::string_view keyword) {
        const auto lucide = readJson(QStringLiteral("keywords/lucide_keywords_%1.json").arg(QLatin1String(code)));
        EXPECT_TRUE(hasKeyword(*lucide, keyword)) << code << ": " << keyword;
    };
    expectKeyword("de", "rechnungen");
    expectKeyword("de", "steuern");
    expectKeyword("ru", "фотографии");
    expectKeyword("ja", "写真");
    expectKeyword("fr", "recettes");
    expectKeyword("en", "invoices");
}

TEST(ResourcesTest, CountryFlagsAreCatalogueFlagsWithoutDenyListedNames)
{
    const auto file = readJson(QStringLiteral("keywords/country_flags.json"));
    const dom::object flags = objectOf(*file);
    // Guards against a truncated or empty flag file, which would otherwise pass the per-flag
    // checks vacuously.
    EXPECT_GT(flags.size(), 200u);
    const QSet<QString> emoji = catalogueEmoji();
    const QSet<QString> denied = denyListedFlagNames();
    // Confirms the deny list was actually read and holds a known entry before names are checked
    // against it.
    EXPECT_TRUE(denied.contains(QStringLiteral("cad")));
    for (const auto [flag, value] : flags) {
        EXPECT_TRUE(emoji.contains(text(flag))) << flag;
        dom::array names;
        ASSERT_FALSE(value.get(names)) << flag;
        EXPECT_GT(names.size(), 0u) << flag;
        for (const dom::element name : names) {
            std::string_view written;
            ASSERT_FALSE(name.get(written)) << flag;
            // Names are folded before lookup, so a written name differing from a denied entry only
            // in case, accents or surrounding spaces is still caught.
            EXPECT_FALSE(denied.contains(folded(text(written)))) << flag << " " << written;
        }
    }
    // minify turns the name array at the flag key into compact JSON text, and find then searches
    // that text.
    const auto namesOf = [&flags](std::string_view flag) { return simdjson::minify(flags.at_key(flag)); };
    EXPECT_NE(namesOf("🇩🇪").find("Deutschland"), std::string::npos);
    EXPECT_NE(namesOf("🇨🇿").find("Česko"), std::string::npos);
}

TEST(ResourcesTest, LucideFolderHoldsOnlySvgFilesIncludingTheNamesTheProgramUses)
{
    // Hidden and System entries are included, so a stray dotfile or non-regular entry also fails
    // the file and suffix checks.
    QDirIterator it(BundleResources::path(QStringLiteral("lucide")),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    int count = 0;
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        EXPECT_TRUE(info.isFile()) << info.fileName().toStdString();
        EXPECT_EQ(info.suffix(), QStringLiteral("svg")) << info.fileName().toStdString();
        // completeBaseName is everything before the last dot, so a name like "x.min.svg" fails
        // here.
        EXPECT_FALSE(info.completeBaseName().contains(u'.')) << info.fileName().toStdString();
        ++count;
    }
    EXPECT_GT(count, 1500);
    // Names the tests expect the program to use, each of which must be a readable SVG.
    for (const char* name :
         {"building-2", "trash-2", "paintbrush", "rocket", "video", "audio-lines", "cat", "atom", "folder-down",
          "cooking-pot", "file-text", "monitor", "square-arrow-down", "wand-sparkles", "shuffle", "folder"}) {
        const QByteArray svg = readResource(QStringLiteral("lucide/%1.svg").arg(QLatin1String(name)));
        EXPECT_TRUE(svg.contains("<svg")) << name;
    }
}

TEST(ResourcesTest, EmojiCatalogueHoldsOnlyFullyQualifiedEmoji)
{
    int count = 0;
    for (const QString& line : QString::fromUtf8(readResource(QStringLiteral("catalogues/emojis.txt"))).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        // section(';', 1) takes the text after the first ";", then everything before "#" is kept
        // and trimmed. In the example line this gives "fully-qualified".
        EXPECT_EQ(line.section(u';', 1).section(u'#', 0, 0).trimmed(), QStringLiteral("fully-qualified"))
            << line.toStdString();
        ++count;
    }
    EXPECT_GT(count, 3000);
    const QSet<QString> emoji = catalogueEmoji();
    EXPECT_TRUE(emoji.contains(QStringLiteral("😀")));
    EXPECT_TRUE(emoji.contains(QStringLiteral("☺️"))); // written with its variation selector
    // The bare character without its selector must be absent, because the catalogue stores the
    // selector form.
    EXPECT_FALSE(emoji.contains(QStringLiteral("☺")));
}

TEST(ResourcesTest, SymbolNamesResolveToInstalledAdwaitaSymbolicIcons)
{
    const QStringList lines =
        QString::fromUtf8(readResource(QStringLiteral("catalogues/sf_symbols.txt"))).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_GT(lines.size(), 300);
    QSet<QString> installed;
    QDirIterator it(QStringLiteral("/usr/share/icons/Adwaita"), {QStringLiteral("*-symbolic.svg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        installed.insert(QFileInfo(it.next()).fileName().chopped(int(sizeof("-symbolic.svg") - 1)));
    ASSERT_FALSE(installed.isEmpty()) << "adwaita-icon-theme is not installed";
    for (const QString& line : lines) {
        EXPECT_FALSE(line.contains(u'-')) << line.toStdString();
        EXPECT_TRUE(installed.contains(QString(line).replace(u'.', u'-'))) << line.toStdString();
    }
    EXPECT_TRUE(lines.contains(QStringLiteral("folder.open")));
}

TEST(ResourcesTest, BaseImagesAreOneFolderShapeOnATransparentSurround)
{
    const QImage neutral(BundleResources::path(QStringLiteral("images/folder-neutral.png")));
    const QImage blue(BundleResources::path(QStringLiteral("images/folder-blue.png")));
    for (const QImage* image : {&neutral, &blue}) {
        ASSERT_EQ(image->size(), QSize(512, 512));
        ASSERT_TRUE(image->hasAlphaChannel());
        // Checks the two outermost rows and columns on all four sides, each of which must be fully
        // transparent.
        for (int i = 0; i < 512; ++i)
            for (int edge : {0, 1, 510, 511}) {
                EXPECT_EQ(qAlpha(image->pixel(i, edge)), 0) << i << "," << edge;
                EXPECT_EQ(qAlpha(image->pixel(edge, i)), 0) << edge << "," << i;
            }
        // The pixel at (256, 286) is the point the comment names as the glyph centre, and it must
        // be fully opaque.
        EXPECT_EQ(qAlpha(image->pixel(256, 286)), 255) << "the glyph centre lies on the folder";
    }
    // Sampling every fourth pixel in both directions compares the alpha masks, so the two images
    // share one folder outline.
    for (int y = 0; y < 512; y += 4)
        for (int x = 0; x < 512; x += 4)
            ASSERT_EQ(qAlpha(neutral.pixel(x, y)), qAlpha(blue.pixel(x, y))) << x << "," << y;

    const QColor grey = neutral.pixelColor(256, 286);
    // Qt's HSV saturation runs 0 to 255, so 5 allows only a trace of colour.
    EXPECT_LE(grey.hsvSaturation(), 5) << "the neutral folder carries no hue of its own";
    const QColor front = blue.pixelColor(256, 286);
    // hslHue is in degrees and is -1 for an achromatic colour, which would fall outside 195 ± 6.
    EXPECT_NEAR(front.hslHue(), 195, 6);
}

TEST(ResourcesTest, ApplicationAndTrayIconsExistAtTheirSizes)
{
    EXPECT_EQ(QImage(BundleResources::path(QStringLiteral("images/app-icon.png"))).size(), QSize(512, 512));
    // Each hicolor size directory must hold the application icon at exactly that pixel size.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        const QImage icon(
            BundleResources::path(QStringLiteral("images/hicolor/%1x%1/apps/io.velmar.pigmo2.png").arg(size)));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
    }
    const QImage tray(BundleResources::path(QStringLiteral("images/menu-bar-icon.png")));
    ASSERT_FALSE(tray.isNull());
    bool hasLight = false;
    bool hasDark = false;
    // Fully transparent pixels are skipped. Every other pixel must be near grey, at saturation 2
    // or less out of 255.
    for (int y = 0; y < tray.height(); ++y)
        for (int x = 0; x < tray.width(); ++x) {
            const QColor c = tray.pixelColor(x, y);
            if (c.alpha() == 0)
                continue;
            EXPECT_LE(c.hsvSaturation(), 2) << "monochrome at " << x << "," << y;
            // Lightness runs 0 to 255. Only fully opaque pixels count as evidence of the light
            // body and the dark rim.
            if (c.alpha() == 255 && c.lightness() > 180)
                hasLight = true;
            if (c.alpha() == 255 && c.lightness() < 80)
                hasDark = true;
        }
    EXPECT_TRUE(hasLight && hasDark) << "a light body and a dark rim keep it readable on any panel";
    for (const char* svg : {"folder-neutral", "folder-blue", "app-icon", "menu-bar-icon"})
        EXPECT_TRUE(readResource(QStringLiteral("images/%1.svg").arg(QLatin1String(svg))).contains("<svg")) << svg;
}

TEST(ResourcesTest, TutorialAnimationsLoopAndStyleImagesAreFolders)
{
    qint64 total = 0;
    // Drawn at twice the size they are shown at: the tutorials at 1.6, the watcher's about as high as wide.
    const std::pair<const char*, QSize> animations[] = {{"onboarding_drag", QSize(1440, 900)},
                                                        {"onboarding_rightclick", QSize(1440, 900)},
                                                        {"onboarding_watcher", QSize(900, 1000)}};
    for (const auto& [name, size] : animations) {
        const QString path = BundleResources::path(QStringLiteral("images/%1.webp").arg(QLatin1String(name)));
        total += QFileInfo(path).size();
        QImageReader reader(path);
        // supportsAnimation is false when no image plugin can read the file as animated WebP, and
        // the reader's error string is printed.
        ASSERT_TRUE(reader.supportsAnimation()) << name << ": " << reader.errorString().toStdString();
        // For QImageReader, a loop count of -1 means the animation repeats endlessly.
        EXPECT_EQ(reader.loopCount(), -1) << name << " loops forever";
        int frames = 0;
        QImage first;
        QImage middle;
        while (reader.canRead()) {
            const QImage image = reader.read();
            ASSERT_FALSE(image.isNull()) << name << " frame " << frames;
            EXPECT_EQ(image.size(), size) << name;
            if (frames == 0)
                first = image;
            // Frame 20 is kept so it can be compared with the first, which shows the animation
            // actually changes.
            if (frames == 20)
                middle = image;
            ++frames;
        }
        EXPECT_GT(frames, 20) << name;
        EXPECT_NE(first, middle) << name << " moves";
    }
    for (const char* kind : {"icon", "emoji"})
        for (int i = 1; i <= 3; ++i) {
            const QString path = BundleResources::path(
                QStringLiteral("images/onboarding-style-%1-%2.png").arg(QLatin1String(kind)).arg(i));
            total += QFileInfo(path).size();
            const QImage image(path);
            // The style images are 256 by 256, with a transparent corner and an opaque pixel near
            // the centre.
            ASSERT_EQ(image.size(), QSize(256, 256)) << kind << i;
            EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << kind << i;
            EXPECT_EQ(qAlpha(image.pixel(128, 143)), 255) << kind << i << ": a folder in the middle";
        }
    // The animations and style images together must stay under 6 MiB.
    EXPECT_LT(total, 6 * 1024 * 1024);
}

TEST(ResourcesTest, BundleDataStaysUnderTwentyMegabytes)
{
    qint64 total = 0;
    // Sums every regular file under the bundle directory, including hidden ones and those in
    // subdirectories.
    QDirIterator it(BundleResources::directory(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        total += QFileInfo(it.next()).size();
    EXPECT_GT(total, 0);
    EXPECT_LT(total, 20 * 1024 * 1024);
}
