/*
 * Checks the segmented picker over three strings bound to a QString selection. The fixture sizes
 * every segment 60 by 24 and draws each as a black fill whose alpha follows that segment's
 * selection amount. Every drawn amount is recorded in drawnSelections, so a test can check both
 * the animation state and what was painted. Selecting starts a 100 ms ease-out, during which the
 * old and new segments are both partly selected.
 */
#include "ui/controls/SegmentedPicker.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

using namespace pigmo;

namespace {

struct PickerFixture : ::testing::Test {
    // Starts on the middle item, index 1.
    QString selected = QStringLiteral("emoji");
    QList<double> drawnSelections;
    SegmentedPicker<QString> picker{Binding<QString>::of(selected),
                                    {QStringLiteral("lucide"), QStringLiteral("emoji"), QStringLiteral("symbols")},
                                    [](const QString&) { return QSize(60, 24); },
                                    [this](QPainter& painter, const QRectF& rect, const QString&, double selection) {
                                        drawnSelections.append(selection);
                                        // Alpha is 255 times the amount, so an amount of 0.5
                                        // paints alpha 127.
                                        painter.fillRect(rect, QColor(0, 0, 0, int(255 * selection)));
                                    }};
};

} // namespace

TEST_F(PickerFixture, PressingASegmentSelectsItsItemWithATenthOfASecondEaseOut)
{
    picker.show();
    EXPECT_EQ(picker.selectionAmount(1), 1.0);
    // Segment 2 is "symbols"; the bound value changes at once while the amounts are still moving.
    QTest::mouseClick(&picker, Qt::LeftButton, {}, picker.segmentRect(2).center());
    EXPECT_EQ(selected, QStringLiteral("symbols"));
    EXPECT_TRUE(picker.isAnimating());
    EXPECT_LT(picker.selectionAmount(2), 1.0);
    EXPECT_GT(picker.selectionAmount(1), 0.0);
    const QVariantAnimation& animation = picker.selectionAnimation();
    EXPECT_EQ(animation.duration(), 100);
    // At 30 % of the time the curve is past 0.4, ahead of a linear curve's 0.3.
    EXPECT_GT(animation.easingCurve().valueForProgress(0.3), 0.4); // an ease-out is well ahead early on
    EXPECT_NEAR(animation.easingCurve().valueForProgress(1.0), 1.0, 1e-9);
    ASSERT_TRUE(test::waitUntil([&] { return !picker.isAnimating(); }, 1000));
    EXPECT_EQ(picker.selectionAmount(2), 1.0);
    EXPECT_EQ(picker.selectionAmount(1), 0.0);
}

TEST_F(PickerFixture, ASelectionOutsideTheItemsShowsEverySegmentUnselected)
{
    // A value that is none of the items leaves every segment at zero.
    selected = QStringLiteral("none");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(picker.selectionAmount(i), 0.0);
    drawnSelections.clear();
    // grab() paints once, so exactly three amounts are recorded.
    picker.grab();
    EXPECT_EQ(drawnSelections, (QList<double>{0, 0, 0}));
}

TEST_F(PickerFixture, ArrowKeysMoveTheSelection)
{
    picker.show();
    picker.setFocus();
    QTest::keyClick(&picker, Qt::Key_Left);
    EXPECT_EQ(selected, QStringLiteral("lucide"));
    // Left on the first item stays there; the selection does not wrap.
    QTest::keyClick(&picker, Qt::Key_Left);
    EXPECT_EQ(selected, QStringLiteral("lucide"));
    QTest::keyClick(&picker, Qt::Key_Right);
    EXPECT_EQ(selected, QStringLiteral("emoji"));
    // Three 60-wide segments with the spacing between each neighbouring pair, two gaps in all, and
    // the 24 height.
    EXPECT_EQ(picker.sizeHint(), QSize(3 * 60 + 2 * SegmentedPickerBase::spacing, 24));
}
