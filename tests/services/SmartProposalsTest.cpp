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
    const auto keep = [&](const ColorizationData& proposal) {
        delivered.append({proposal, QThread::currentThread()});
        return true;
    };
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

TEST_F(SmartProposalsTest, OnlyTakenProposalsCountAndNoneIsDeliveredAfterItsReceiverOrTheSetWent)
{
    folder("Styled", style(10, 40, 30));
    const QString path = folder("New");
    QList<ColorizationData> taken;
    {
        SmartProposals proposals(services.executors.io(), services.attributes, services.smartIcons);
        auto gone = std::make_unique<QObject>();
        proposals.propose(path, gone.get(), [&](const ColorizationData& proposal) {
            taken.append(proposal);
            return true;
        });
        gone.reset();
        const QObject kept;
        bool declined = false;
        proposals.propose(path, &kept, [&](const ColorizationData&) { return !(declined = true); }); // abandoned
        proposals.propose(path, &kept, [&](const ColorizationData& proposal) {
            taken.append(proposal);
            return true;
        });
        ASSERT_TRUE(test::waitUntil([&] { return taken.size() == 1; }));
        EXPECT_TRUE(declined);
        // Neither the proposal for the receiver that went nor the one declined counts as a sibling: the one
        // taken sees the styled folder alone and takes the hue opposite it.
        EXPECT_EQ(proposals.picks(), taken);
        EXPECT_DOUBLE_EQ(taken[0].color.hue, 190);

        proposals.propose(path, &kept, [&](const ColorizationData& proposal) {
            taken.append(proposal);
            return true;
        });
    } // gone with a proposal running or waiting
    QCoreApplication::processEvents();
    EXPECT_EQ(taken.size(), 1);
}

TEST_F(SmartProposalsTest, TheReceiverMayLetGoOfTheSetWhenItTakesAProposal)
{
    const QString path = folder("New");
    auto proposals =
        std::make_unique<SmartProposals>(services.executors.io(), services.attributes, services.smartIcons);
    const QObject receiver;
    int delivered = 0;
    const auto takeAndLetGo = [&](const ColorizationData&) {
        ++delivered;
        proposals.reset();
        return true;
    };
    proposals->propose(path, &receiver, takeAndLetGo);
    proposals->propose(path, &receiver, takeAndLetGo);
    ASSERT_TRUE(test::waitUntil([&] { return !proposals; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 1); // the second request went with the set
}

} // namespace
