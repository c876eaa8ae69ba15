#include "services/SmartProposals.h"

#include "smart/SmartIconService.h"
#include "support/CoreServices.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QThread>

using namespace pigmo;

namespace {

ColorizationData style(double hue, double saturation, double lightness)
{
    return ColorizationData{HSL{hue, saturation, lightness}, 0.5, std::nullopt, 200, IconStyle::inverted()};
}

// A parent of styled and unstyled folders on a real file system. The program is windowed (a GUI application),
// so a listing on this thread stops a debug build.
class SmartProposalsTest : public ::testing::Test {
protected:
    QString folder(const QString& name, std::optional<ColorizationData> stored = std::nullopt)
    {
        QDir(parent.path()).mkdir(name);
        const QString path = parent.filePath(name);
        if (stored) {
            EXPECT_TRUE(services.attributes.writeSettings(*stored, path));
        }
        return path;
    }

    QTemporaryDir parent{QDir::homePath() + "/proposals-XXXXXX"};
    test::CoreServices services;
};

TEST_F(SmartProposalsTest, FoldersEditedTogetherReadTheirSiblingsOffTheGuiThreadAndCountEachOther)
{
    folder("Styled 1", style(10, 40, 30));
    folder("Styled 2", style(20, 60, 50));
    const QString first = folder("New 1");
    const QString second = folder("New 2");
    SmartProposals proposals(services.executors.io(), services.attributes, services.smartIcons);
    QList<std::pair<ColorizationData, QThread*>> delivered;
    const auto keep = [&](const ColorizationData& proposal) { delivered.append({proposal, QThread::currentThread()}); };
    proposals.propose(first, &proposals, keep);
    proposals.propose(second, &proposals, keep);
    ASSERT_TRUE(test::waitUntil([&] { return delivered.size() == 2; }));

    for (const auto& [proposal, thread] : delivered) {
        EXPECT_EQ(thread, QThread::currentThread()); // delivered on the GUI thread
        EXPECT_EQ(proposal.iconStyle, IconStyle::inverted());
        EXPECT_DOUBLE_EQ(*proposal.iconSize, 200);
    }
    // The first sees the two styled siblings; the second also the first's proposal, so it takes another hue.
    EXPECT_DOUBLE_EQ(delivered[0].first.color.saturation, 50);
    EXPECT_DOUBLE_EQ(delivered[0].first.color.lightness, 40);
    EXPECT_NE(delivered[0].first.color.hue, delivered[1].first.color.hue);
    EXPECT_EQ(proposals.picks().size(), 2);
}

TEST_F(SmartProposalsTest, ProposalsForAReceiverThatWentOrAfterTheSetWentAreNeverDelivered)
{
    const QString path = folder("New");
    int delivered = 0;
    {
        SmartProposals proposals(services.executors.io(), services.attributes, services.smartIcons);
        auto receiver = std::make_unique<QObject>();
        proposals.propose(path, receiver.get(), [&](const ColorizationData&) { ++delivered; });
        receiver.reset();
        const QObject kept;
        proposals.propose(path, &kept, [&](const ColorizationData&) { ++delivered; });
        ASSERT_TRUE(test::waitUntil([&] { return delivered == 1; }));
        EXPECT_EQ(proposals.picks().size(), 1); // a proposal nobody took counts for nothing

        proposals.propose(path, &kept, [&](const ColorizationData&) { ++delivered; });
    } // gone with a proposal running or waiting
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 1);
}

} // namespace
