// The preferences file, read as the program reads it: never a crash nor a hang, whatever its bytes; the
// reader of the file gives back its bytes; and values read as settings are written by the program as a text
// that reads back as the same values.
#include "FuzzSupport.h"
#include "storage/PreferencesFile.h"

#include <QDir>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return pigmo::fuzz::prepare(pigmo::fuzz::Needs::coreApplication);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pigmo;
    const QByteArray bytes = fuzz::bytesOf(data, size);
    const QString path = QDir::home().filePath(QStringLiteral("preferences.ini"));
    fuzz::putFile(path, bytes);
    const Result<std::optional<QByteArray>> read = PreferencesFile::read(path);
    if (!read || !*read || **read != bytes.left(PreferencesFile::maxSize + 1))
        std::abort();

    const Result<std::optional<PreferencesFile::Values>> decoded = PreferencesFile::decode(bytes);
    if (!decoded)
        std::abort(); // the scratch folder is always there to be made
    if (!*decoded)
        return 0;
    const Result<QByteArray> text = PreferencesFile::encode(**decoded);
    if (!text)
        std::abort();
    const Result<std::optional<PreferencesFile::Values>> again = PreferencesFile::decode(*text);
    if (!again || *again != *decoded)
        std::abort();
    return 0;
}
