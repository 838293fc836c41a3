// The PIN pad's back link "تبديل الحساب" shows whole, its chevron included, at every width the app
// allows, in either direction: from 800 points wide the brand panel stands beside the pad at its
// 470 where both fit, and narrows where they do not (800 to 829), so the pad keeps its 360.
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "tools/screens/testing/reach.h"
#include "tools/screens/testing/screen_probe.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::pin_back_link_whole {
namespace {

class PinBackLinkWhole : public ::testing::TestWithParam<QSize> {};

TEST_P(PinBackLinkWhole, ItsChevronAndTitleShowBesideTheBrand) {
  const QSize size = GetParam();
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    SCOPED_TRACE(probe::drawingName({size, direction}));
    probe::lookAt(QStringLiteral("LoginPinWrong"), size, direction, [&](QQuickWindow& window) {
      QQuickItem* link = probe::visibleItemNamed(window, QStringLiteral("pinBack"));
      ASSERT_NE(link, nullptr) << "no back link";
      QQuickItem* chevron = probe::childNamed(link, QStringLiteral("backLinkChevron"));
      ASSERT_NE(chevron, nullptr) << "no chevron";
      QQuickItem* title = nullptr;
      for (QQuickItem* item : probe::visibleItemsNamed(window, [](const QString&) { return true; })) {
        if (item->property("text").toString() == QStringLiteral("تبديل الحساب")) title = item;
      }
      ASSERT_NE(title, nullptr) << "no \"تبديل الحساب\"";
      for (QQuickItem* part : {link, chevron, title}) {
        EXPECT_TRUE(probe::showsWhole(part, window))
            << probe::describeItem(part) << " shows only " << std::lround(probe::shownArea(part, window).left()) << ".."
            << std::lround(probe::shownArea(part, window).right());
      }
      QQuickItem* brand = probe::visibleItemNamed(window, QStringLiteral("loginBrand"));
      if (size.width() < 800) {
        EXPECT_EQ(brand, nullptr) << "the brand panel beside the pad on a narrow screen";
        return;
      }
      ASSERT_NE(brand, nullptr) << "no brand panel on a wide screen";
      EXPECT_FALSE(probe::overlaps(brand, link)) << probe::describeItem(brand);
      // 470 where the pad's 360 fit beside it; narrowed only as far as the pad needs.
      EXPECT_DOUBLE_EQ(brand->width(), std::min(470.0, size.width() - 360.0));
    });
  }
}

INSTANTIATE_TEST_SUITE_P(Widths, PinBackLinkWhole,
                         ::testing::Values(QSize(360, 640), QSize(799, 600), QSize(800, 560),
                                           QSize(820, 600), QSize(829, 600), QSize(830, 600),
                                           QSize(1180, 820)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::to_string(info.param.width()) + "x" +
                                  std::to_string(info.param.height());
                         });

}  // namespace
}  // namespace dz::screens::pin_back_link_whole
