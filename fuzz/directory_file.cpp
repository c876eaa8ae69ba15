// A folder's .directory as any program may have left it: reading never crashes; a text that reads as a key file
// takes an icon and gives it up again, and one that does not is refused and never written over.
#include "FuzzSupport.h"
#include "platform/DirectoryFile.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return pigmo::fuzz::prepare();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pigmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString folder = QDir::homePath() + QStringLiteral("/folder");
    const QString file = DirectoryFile::filePath(folder);
    fuzz::putFile(file, bytes);
    const QString icon = QStringLiteral("/icons/new.png");
    const bool readable = bool(DirectoryFile::iconOf(bytes));
    const Result<void> set = DirectoryFile::setIcon(folder, icon);
    if (bool(set) != readable)
        std::abort();
    if (!readable) {
        QFile unchanged(file);
        if (!unchanged.open(QIODevice::ReadOnly) || unchanged.readAll() != bytes)
            std::abort();
        return 0;
    }
    if (DirectoryFile::icon(folder) != icon || !DirectoryFile::removeIcon(folder) ||
        !DirectoryFile::icon(folder).isEmpty())
        std::abort();
    return 0;
}
