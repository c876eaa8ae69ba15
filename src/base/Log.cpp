#include "base/Log.h"

#include "base/LocalPath.h"
#include "base/ThreadSafety.h"

#include <QLoggingCategory>

#include <cstdio>
#include <utility>

namespace pigmo::log {
namespace {

// Off below warnings: diagnostic lines are debug messages of this category.
Q_LOGGING_CATEGORY(diagnostics, "pigmo2.diagnostics", QtWarningMsg)

// Where lines go (none: the standard streams); every line is written whole under the lock, from any thread.
struct Output {
    Mutex mutex;
    Sink sink PIGMO_GUARDED_BY(mutex);
};

Output& output()
{
    static Output installed;
    return installed;
}

void diagnostic(Channel channel, const QString& line)
{
    if (diagnosticsEnabled())
        write(channel, line);
}

} // namespace

void write(Channel channel, const QString& line)
{
    Output& out = output();
    MutexLock lock(out.mutex);
    if (out.sink) {
        out.sink(channel, line);
        return;
    }
    std::FILE* stream = channel == Channel::standardOutput ? stdout : stderr;
    const QByteArray bytes = encodeLocalPath(line); // a folder named in the line keeps its bytes
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void print(const QString& line)
{
    diagnostic(Channel::standardOutput, line);
}

void system(const QString& line)
{
    diagnostic(Channel::systemLog, line);
}

void warning(const QString& line)
{
    write(Channel::systemLog, line);
}

void answer(const QString& line)
{
    write(Channel::standardOutput, line);
}

bool diagnosticsEnabled()
{
    return diagnostics().isDebugEnabled();
}

void setDiagnosticsEnabled(bool enabled)
{
    QLoggingCategory::setFilterRules(enabled ? QStringLiteral("pigmo2.diagnostics.debug=true") : QString());
}

Sink setSink(Sink sink)
{
    Output& out = output();
    MutexLock lock(out.mutex);
    return std::exchange(out.sink, std::move(sink));
}

} // namespace pigmo::log
