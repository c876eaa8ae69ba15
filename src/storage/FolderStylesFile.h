#pragma once

#include "base/Result.h"
#include "model/ColorizationData.h"
#include "storage/HistoryFiles.h"

#include <QByteArray>
#include <QMap>
#include <QString>

#include <optional>

namespace pigmo {

// The current styles, "folder_styles.json" in the history's directory: one JSON object whose members are
// folder paths, sorted, each with its current style (see docs/formats.md). This unit alone reads and writes
// it. A style that cannot be read makes the whole file unreadable; an unreadable file is never written over:
// it is set aside first.
class FolderStylesFile {
public:
    static inline const QString name = QStringLiteral("folder_styles.json");
    using Styles = QMap<QString, ColorizationData>;
    // Styles set, or removed (nothing), by folder.
    using Changes = QMap<QString, std::optional<ColorizationData>>;

    static Result<QByteArray> encode(const Styles& styles);
    // When a folder is named twice, its last style counts.
    static Result<Styles> decode(const QByteArray& bytes);

    // `files` outlives the object.
    explicit FolderStylesFile(const HistoryFiles& files);

    // The file's styles; none when there is no file.
    Result<Styles> read() const;
    // Makes the changes over the file as it is now and gives the styles it then holds; the caller holds the
    // directory's lock. A change is left out where another process changed the folder since (its style in the
    // file differs and the folder's attribute holds that style: both styled the folder under its lock, so the
    // attribute is the last change). A file that cannot be read is set aside first (said) and the changes
    // start a new one; one that cannot be set aside is left as it is, and the update fails. With no changes,
    // nothing is written.
    Result<Styles> update(const Changes& changes) const;

private:
    const HistoryFiles& files_;
};

} // namespace pigmo
