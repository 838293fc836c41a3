// An amount set inside a sentence wraps as one unit. The cart's overdue banner over a customer who
// owes, in the real shell, under a tenant whose currency has several words ("seeded-nine": "فرنك
// وسط أفريقي", nine digits; "seeded-long": "درهم إماراتي", seven), at the phone's and the
// tablet's sizes and the landscape phone's, right to left and left to right: the banner's
// sentence may take two lines, but the number and every word of its currency stand on one of
// them, and nothing of the banner is cut. The lines are read off the drawn window, as the banner
// draws them.
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "tools/screens/screen_catalog.h"
#include "tools/screens/testing/amount_on_one_line.h"
#include "tools/screens/testing/reach.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/testing/screen_fixture.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::currency_wraps_whole {
namespace {

namespace fx = ui::testing;

// A fixture (and its currency), a window size and a direction.
using Drawing = std::tuple<std::string, QSize, Qt::LayoutDirection>;

QString currencyOf(const std::string& fixture) {
  return QString::fromUtf8(fixture == "seeded-nine" ? fx::kNineCurrency : fx::kLongCurrency);
}

class CurrencyWrapsWhole : public ::testing::TestWithParam<Drawing> {};

TEST_P(CurrencyWrapsWhole, TheOverdueBannersAmountStandsOnOneLine) {
  const auto& [fixture, size, direction] = GetParam();
  const QString currency = currencyOf(fixture);
  probe::lookAtWithFixture(
      QStringLiteral("MainShellCart"), QString::fromStdString(fixture), size, direction,
      [&](QQuickWindow& window, fx::ScreenFixture& used) {
        QQuickItem* text = probe::overdueTextShownWhole(window, used);
        ASSERT_NE(text, nullptr) << "no overdue banner";
        EXPECT_TRUE(probe::showsWhole(text, window)) << probe::describeItem(text);
        EXPECT_FALSE(text->property("truncated").toBool());
        // The amount, from its left-to-right isolate to the end of the sentence, stands whole on
        // the last line the banner draws.
        const QString plain = probe::styledPlainText(text->property("text").toString());
        ASSERT_TRUE(plain.contains(currency.split(QLatin1Char(' ')).last())) << plain.toStdString();
        const auto broken = probe::amountBrokenAcrossLines(text, window.grabWindow());
        EXPECT_FALSE(broken.has_value()) << broken.value_or(QString()).toStdString();
        // Inside its banner.
        const QQuickItem* banner = probe::visibleItemNamed(window, QStringLiteral("overdueBanner"));
        ASSERT_NE(banner, nullptr);
        EXPECT_TRUE(probe::liesWithin(probe::windowRect(banner),
                                      text->mapRectToScene(text->boundingRect())))
            << probe::describeItem(text) << " out of " << probe::describeItem(banner);
      });
}

INSTANTIATE_TEST_SUITE_P(
    Tenants, CurrencyWrapsWhole,
    ::testing::Combine(::testing::Values(std::string("seeded-nine"), std::string("seeded-long")),
                       ::testing::Values(probe::kWideWindow, probe::kCompactWindow,
                                         QSize(360, 640), QSize(844, 390)),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    [](const ::testing::TestParamInfo<Drawing>& info) {
      std::string name = std::get<0>(info.param);
      for (char& c : name) c = c == '-' ? '_' : c;
      return name + "_" + probe::drawingName({std::get<1>(info.param), std::get<2>(info.param)});
    });

}  // namespace
}  // namespace dz::screens::currency_wraps_whole
