// A sibling's style attribute as another program may have written it, read by the scan that proposes a new
// folder's style: never crashes, and siblings whose styles are finite always give a finite proposal.
#include "FuzzSupport.h"
#include "model/StyleJson.h"
#include "smart/SmartSiblingAnalysis.h"
#include "storage/ExtendedAttributesManager.h"

#include <sys/xattr.h>

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    return pigmo::fuzz::prepare();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace pigmo;
    const QString parent = QDir::homePath() + QStringLiteral("/parent");
    const QString sibling = parent + QStringLiteral("/Sibling");
    const QString folder = parent + QStringLiteral("/New");
    QDir().mkpath(sibling);
    QDir().mkpath(folder);
    const QByteArray attribute = QByteArrayLiteral("user.") + ExtendedAttributesManager::attributeName.toLatin1();
    if (::setxattr(QFile::encodeName(sibling).constData(), attribute.constData(), data, size, 0) != 0)
        return 0; // larger than the file system takes
    const ExtendedAttributesManager attributes;
    SmartSiblingAnalysis::Batch batch(attributes);
    const SmartSiblingAnalysis::Summary summary = batch.summary(folder);
    const auto decoded = json::decode(fuzz::bytesOf(data, size));
    if (!decoded || !decoded->isFinite() || summary.count == 0)
        return 0;
    const HSL color = summary.suggestedColor();
    for (const double number :
         {color.hue, color.saturation, color.lightness, summary.suggestedIntensity(), summary.suggestedIconSize()}) {
        if (!std::isfinite(number))
            std::abort();
    }
    return 0;
}
