/*
 * Turns the process's arguments into a launch request, and a launch request into bytes and back.
 * `CommandLine::parse` runs QCommandLineParser, answers help and version at once, picks one action
 * from the mutually exclusive options, and resolves folders through `Folder::examineArgument`,
 * recording the ones it cannot reach. `LaunchRequest::toBytes` and `fromBytes` are the two ends of
 * the byte form. `fromBytes` checks the magic number, the action byte and every length against the
 * bytes left before reading. A notify request sends its one notification text in the folders'
 * place, and reading moves it back.
 */
#include "platform/CommandLine.h"

#include "base/Folder.h"
#include "base/LocalPath.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QIODevice>
#include <QSet>
#include <QtEndian>

namespace pigmo {
namespace {

// `fromBytes` checks this first; a request starting with any other four bytes is refused.
constexpr quint32 requestMagic = 0x50494731; // "PIG1"

// A result that exits with code 1 and gives `message` as its error output.
CommandLineResult failure(QString message)
{
    CommandLineResult result;
    result.exitCode = 1;
    result.errorOutput = std::move(message);
    return result;
}

// The existing local folders the arguments name, in order, each once (a folder named twice, say by a link and
// by its "file://localhost" URI, is one folder); with `subfolders`, each one's visible subfolders in its place.
// The named folders that cannot be reached go to `unreachable`, in order.
QStringList foldersOf(const QStringList& arguments, const QString& workingDirectory, bool subfolders,
                      QList<UnreachableFolder>& unreachable)
{
    QStringList folders;
    // Duplicates are caught after subfolders are expanded, so a subfolder also named directly
    // appears once, at its first position.
    QSet<QString> named;
    for (const QString& argument : arguments) {
        const FolderArgument argumentFolder = Folder::examineArgument(argument, workingDirectory);
        // Recorded before the folder check, so an argument that yields no folder still reports
        // why.
        if (!argumentFolder.unreachable.isEmpty())
            unreachable.append({argumentFolder.path, argumentFolder.unreachable});
        if (!argumentFolder.folder)
            continue;
        for (const Folder& each :
             subfolders ? argumentFolder.folder->visibleSubfolders() : QList{*argumentFolder.folder}) {
            if (!named.contains(each.path())) {
                named.insert(each.path());
                folders.append(each.path());
            }
        }
    }
    return folders;
}

} // namespace

// Wire form: the magic number, the action (one byte), then each folder as a 32-bit length and the bytes of
// its name (`encodeLocalPath`: UTF-8, and the bytes of a name that is none as they are), all big-endian. Parsed by hand
// so that no length from the socket can make us allocate more than it sent.
QByteArray LaunchRequest::toBytes() const
{
    QByteArray bytes;
    const auto appendNumber = [&bytes](quint32 number) {
        const quint32 big = qToBigEndian(number);
        bytes.append(reinterpret_cast<const char*>(&big), sizeof big);
    };
    appendNumber(requestMagic);
    bytes.append(char(action));
    // A notify request sends only its notification text and never its folders; any other action
    // sends its folders and no notification.
    for (const QString& folder : action == Action::notify ? QStringList{notification} : folders) {
        const QByteArray name = encodeLocalPath(folder);
        // The length counts encoded bytes, not QString characters, so names that are not UTF-8
        // keep their exact size.
        appendNumber(quint32(name.size()));
        bytes.append(name);
    }
    return bytes;
}

std::optional<LaunchRequest> LaunchRequest::fromBytes(const QByteArray& bytes)
{
    qsizetype at = 0;
    const auto readNumber = [&bytes, &at]() -> std::optional<quint32> {
        if (bytes.size() - at < qsizetype(sizeof(quint32)))
            return std::nullopt;
        const quint32 number = qFromBigEndian<quint32>(bytes.constData() + at);
        at += sizeof(quint32);
        return number;
    };
    // A short input makes `readNumber` give nothing, which differs from the magic, so it is
    // refused too; the second test demands an action byte after the magic.
    if (readNumber() != requestMagic || at >= bytes.size())
        return std::nullopt;
    const int action = bytes.at(at++);
    // Any byte outside launch..nothingFound is refused rather than cast to an action.
    if (action < int(Action::launch) || action > int(Action::nothingFound))
        return std::nullopt;
    LaunchRequest request;
    request.action = Action(action);
    while (at < bytes.size()) {
        const std::optional<quint32> length = readNumber();
        // Compared as 64-bit so a huge length cannot go negative or wrap: with 10 bytes left, a
        // length of 4000000000 is refused before anything is read.
        if (!length || *length > quint64(bytes.size() - at))
            return std::nullopt;
        request.folders.append(decodeLocalPath(QByteArrayView(bytes.constData() + at, qsizetype(*length))));
        at += qsizetype(*length);
    }
    // Zero or two names with notify both fail the whole decode.
    if (request.action == Action::notify) { // exactly one name
        if (request.folders.size() != 1)
            return std::nullopt;
        request.notification = request.folders.takeFirst();
    }
    return request;
}

CommandLineResult CommandLine::parse(const QStringList& arguments, const QString& workingDirectory)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Gives folders custom icons."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption autostart(QStringLiteral("autostart"),
                                       QStringLiteral("Start as at login, without a window."));
    const QCommandLineOption open(QStringLiteral("open"), QStringLiteral("Open the folders in the editor."));
    const QCommandLineOption smart(QStringLiteral("smart"), QStringLiteral("Style the folders at once."));
    const QCommandLineOption subfolders(QStringLiteral("subfolders"),
                                        QStringLiteral("Take the visible subfolders of the folders instead."));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("Print diagnostic lines."));
    parser.addOptions({autostart, open, smart, subfolders, verbose});
    parser.addPositionalArgument(QStringLiteral("folders"), QStringLiteral("Folders, as paths or file:// URIs."),
                                 QStringLiteral("[PATH|URI...]"));

    // `parse` rather than `process`, so a bad option comes back as text instead of ending the
    // process.
    if (!parser.parse(arguments))
        return failure(parser.errorText());
    CommandLineResult result;
    if (parser.isSet(help)) {
        result.output = parser.helpText();
        return result;
    }
    if (parser.isSet(version)) {
        result.output = QCoreApplication::applicationName() + u' ' + QCoreApplication::applicationVersion();
        return result;
    }
    // Each set flag counts one; two or more fail.
    if (int(parser.isSet(autostart)) + int(parser.isSet(open)) + int(parser.isSet(smart)) > 1)
        return failure(QStringLiteral("Use only one of --autostart, --open and --smart."));

    result.verbose = parser.isSet(verbose);
    LaunchRequest request;
    const QStringList given = parser.positionalArguments();
    // Autostart wins, then smart, then open when --open is given or any folder is named; with none
    // of these the action stays the request's default.
    if (parser.isSet(autostart))
        request.action = LaunchRequest::Action::autostart;
    else if (parser.isSet(smart))
        request.action = LaunchRequest::Action::smart;
    else if (parser.isSet(open) || !given.isEmpty())
        request.action = LaunchRequest::Action::open;
    const bool takesFolders =
        request.action == LaunchRequest::Action::open || request.action == LaunchRequest::Action::smart;
    if (parser.isSet(subfolders) && !takesFolders)
        return failure(QStringLiteral("--subfolders goes with folders to open or style."));
    if (takesFolders) {
        request.folders = foldersOf(given, workingDirectory, parser.isSet(subfolders), result.unreachable);
        // Here every named folder was reached but none has visible subfolders. The request becomes
        // nothingFound with the named folders themselves, and the second pass's unreachable list
        // is thrown away because the first pass already filled it.
        if (request.folders.isEmpty() && request.action == LaunchRequest::Action::open && parser.isSet(subfolders) &&
            result.unreachable.isEmpty()) {
            QList<UnreachableFolder> none;
            request = {LaunchRequest::Action::nothingFound, foldersOf(given, workingDirectory, false, none)};
        }
        // A smart request whose folders were all unreachable exits with `noneReachable` and no
        // error text; every other empty case fails but keeps the unreachable list for reporting.
        if (request.folders.isEmpty()) {
            if (request.action == LaunchRequest::Action::smart && !result.unreachable.isEmpty()) {
                result.exitCode = CommandLineResult::noneReachable;
                return result;
            }
            CommandLineResult refused = failure(QStringLiteral("No folders found."));
            refused.unreachable = result.unreachable;
            return refused;
        }
    }
    result.request = request;
    return result;
}

QStringList CommandLine::arguments(int argc, const char* const* argv)
{
    QStringList list;
    list.reserve(argc);
    // Each argument goes through `decodeLocalPath`, so bytes that are not UTF-8 are kept rather
    // than lost.
    for (int i = 0; i < argc; ++i)
        list.append(decodeLocalPath(argv[i]));
    return list;
}

} // namespace pigmo
