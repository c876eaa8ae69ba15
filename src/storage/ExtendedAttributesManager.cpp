/*
 * Reads, writes and removes one extended attribute on a folder, holding a style's JSON encoding,
 * and logs one line for each outcome. `readSettings` logs absence as an ordinary line, while
 * `storedSettings` stays silent about it. `writeSettings` fails on any refusal. `storeSettings`
 * turns a size refusal for a style carrying its own image into a success kept in the history only,
 * removing the folder's older attribute. All of them go through a shared `write` helper and
 * `displayPath` for log text.
 */
#include "storage/ExtendedAttributesManager.h"

#include "base/Log.h"
#include "model/StyleJson.h"
#include "xattr/ExtendedAttributeHandler.h"

#include <cerrno>
#include <functional>

namespace pigmo {
namespace {

// The folder's decoded file-system path as log lines show it, without a trailing slash.
QString displayPath(const QString& folderPath)
{
    QString path = folderPath;
    // Drops trailing slashes but keeps a lone root: "/a/b//" becomes "/a/b", "/" stays "/".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

QString quotedName()
{
    return QLatin1Char('\'') + ExtendedAttributesManager::attributeName + QLatin1Char('\'');
}

// Whether a refused write came from the value's size: ext4 answers ENOSPC when a value does not fit the
// attribute space, E2BIG above 64 KiB. Only a style with a picture of its own grows that large.
bool tooLarge(const ColorizationData& data, const xattr::XAttrError& failure)
{
    // Both the POSIX domain and the errno must match; a size refusal for a style without image
    // data is reported as an ordinary failure.
    const bool sizeRefused =
        failure.domain() == xattr::XAttrError::Domain::posix && (failure.code() == ENOSPC || failure.code() == E2BIG);
    return sizeRefused && data.icon && data.icon->imageData;
}

// Why a style was not written; `tooLarge` when the refusal was one the caller keeps the style in the history for.
struct Refusal {
    QString reason;
    bool tooLarge = false;
};

// Writes the style's encoding into the folder's attribute and says what happened in one line.
std::optional<Refusal> write(const ColorizationData& data, const QString& folderPath,
                             const std::function<bool(const xattr::XAttrError&)>& keptInHistory = {})
{
    // Used only in log lines; the attribute is set on `folderPath` as given.
    const QString path = displayPath(folderPath);
    QString error;
    // An encoding failure never touches the file system; the encoder's error is logged below.
    if (auto bytes = json::encode(data)) {
        try {
            xattr::FilePathAttributes(folderPath)
                .setExtendedAttribute(*bytes, ExtendedAttributesManager::attributeName, xattr::XAttrOptions::noFollow);
            log::print(
                QStringLiteral("Successfully wrote settings to extended attribute %1 for %2").arg(quotedName(), path));
            return std::nullopt;
        } catch (const xattr::XAttrError& failure) {
            // With no predicate passed, every attribute error is a plain failure.
            if (keptInHistory && keptInHistory(failure)) {
                log::warning(QStringLiteral("The style of %1 is too large for its extended attribute %2 (%3); it is "
                                            "kept in the history only.")
                                 .arg(path, quotedName(), failure.description()));
                // Returns before the generic warning, so this case logs one line only.
                return Refusal{failure.description(), true};
            }
            error = failure.description();
        }
    } else {
        error = bytes.error();
    }
    log::warning(QStringLiteral("Error writing extended attribute %1 for %2: %3").arg(quotedName(), path, error));
    return Refusal{error};
}

} // namespace

std::optional<ColorizationData> ExtendedAttributesManager::readSettings(const QString& folderPath) const
{
    const QString path = displayPath(folderPath);
    QString error;
    try {
        // A present value that does not decode is logged as an error and also gives an empty
        // result, as absence does.
        auto data = json::decode(xattr::FilePathAttributes(folderPath).extendedAttribute(attributeName));
        if (data) {
            log::print(QStringLiteral("Successfully read settings from extended attributes for ") + path);
            return std::move(data).value();
        }
        error = data.error();
    } catch (const xattr::XAttrError& failure) {
        // Absence is logged as a normal line, not a warning.
        if (failure.isAbsentAttribute()) {
            log::print(QStringLiteral("No extended attribute %1 found for %2. This is normal if not previously set.")
                           .arg(quotedName(), path));
            return std::nullopt;
        }
        error = failure.description();
    }
    log::warning(QStringLiteral("Error reading extended attribute %1 for %2: %3").arg(quotedName(), path, error));
    return std::nullopt;
}

std::optional<ColorizationData> ExtendedAttributesManager::storedSettings(const QString& folderPath) const
{
    QString error;
    try {
        // Absence comes back as an empty optional rather than an exception, so it gives an empty
        // result without a log line.
        const std::optional<QByteArray> bytes =
            xattr::FilePathAttributes(folderPath).extendedAttributeIfPresent(attributeName);
        if (!bytes)
            return std::nullopt;
        auto data = json::decode(*bytes);
        if (data)
            return std::move(data).value();
        error = data.error();
    } catch (const xattr::XAttrError& failure) {
        error = failure.description();
    }
    log::warning(QStringLiteral("Error reading extended attribute %1 for %2: %3")
                     .arg(quotedName(), displayPath(folderPath), error));
    return std::nullopt;
}

Result<void> ExtendedAttributesManager::writeSettings(const ColorizationData& data, const QString& folderPath) const
{
    // `write` has already logged the warning; only its reason is passed on.
    if (const std::optional<Refusal> refused = write(data, folderPath))
        return Result<void>::failure(refused->reason);
    return Result<void>::success();
}

Result<ExtendedAttributesManager::Kept> ExtendedAttributesManager::storeSettings(const ColorizationData& data,
                                                                                 const QString& folderPath) const
{
    const std::optional<Refusal> refused =
        write(data, folderPath, [&](const xattr::XAttrError& failure) { return tooLarge(data, failure); });
    if (!refused)
        return Kept::onFolder;
    if (!refused->tooLarge)
        return Result<Kept>::failure(refused->reason);
    // Any attribute the folder held before goes, so it does not keep an earlier style; a failed
    // removal is only logged, and the result stays `inHistoryOnly`.
    removeSettings(folderPath);
    return Kept::inHistoryOnly;
}

void ExtendedAttributesManager::removeSettings(const QString& folderPath) const
{
    const QString path = displayPath(folderPath);
    try {
        xattr::FilePathAttributes(folderPath).removeExtendedAttribute(attributeName, xattr::XAttrOptions::noFollow);
        log::print(QStringLiteral("Successfully removed extended attribute %1 for %2").arg(quotedName(), path));
    } catch (const xattr::XAttrError& failure) {
        // Removing an attribute that is not there is logged as a normal line, not an error.
        if (failure.isAbsentAttribute())
            log::print(QStringLiteral("No extended attribute %1 to remove for %2.").arg(quotedName(), path));
        else
            log::warning(QStringLiteral("Error removing extended attribute %1 for %2: %3")
                             .arg(quotedName(), path, failure.description()));
    }
}

} // namespace pigmo
