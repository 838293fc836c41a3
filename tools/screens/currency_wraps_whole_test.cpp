// An amount set inside a sentence wraps as one unit. The cart's overdue banner over a customer who
// owes, in the real shell, under a tenant whose currency has several words ("seeded-nine": "فرنك
// وسط أفريقي", nine digits; "seeded-long": "درهم إماراتي", seven), at the phone's and the
// tablet's sizes and the landscape phone's, right to left and left to right: the banner's
// sentence may take two lines, but the number and every word of its currency stand on one of
// them, and nothing of the banner is cut.
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tools/screens/screen_catalog.h"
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

// The text a styled Text draws: its tags left out, its entities read.
QString styledPlainText(QString styled) {
  styled.remove(QRegularExpression(QStringLiteral("<[^>]*>")));
  styled.replace(QLatin1String("&nbsp;"), QString(QChar(0x00A0)));
  styled.replace(QLatin1String("&lt;"), QLatin1String("<"));
  styled.replace(QLatin1String("&gt;"), QLatin1String(">"));
  styled.replace(QLatin1String("&quot;"), QLatin1String("\""));
  styled.replace(QLatin1String("&amp;"), QLatin1String("&"));
  return styled;
}

// The line (from 0) on which each character of `text` stands once laid out as the Text item
// `item` lays it out (its font, the part from `boldFrom` on in bold, wrapped at its width).
std::vector<int> linesOf(const QString& text, qsizetype boldFrom, const QQuickItem* item,
                         int* lineCount) {
  QTextLayout layout(text, item->property("font").value<QFont>());
  QTextLayout::FormatRange bold;
  bold.start = static_cast<int>(boldFrom);
  bold.length = static_cast<int>(text.size() - boldFrom);
  bold.format.setFontWeight(QFont::Bold);
  layout.setFormats({bold});
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(item->width());
  }
  layout.endLayout();
  std::vector<int> lines(static_cast<std::size_t>(text.size()), -1);
  for (int l = 0; l < layout.lineCount(); ++l) {
    const QTextLine line = layout.lineAt(l);
    for (int i = line.textStart(); i < line.textStart() + line.textLength(); ++i) {
      lines[static_cast<std::size_t>(i)] = l;
    }
  }
  *lineCount = layout.lineCount();
  return lines;
}

class CurrencyWrapsWhole : public ::testing::TestWithParam<Drawing> {};

TEST_P(CurrencyWrapsWhole, TheOverdueBannersAmountStandsOnOneLine) {
  const auto& [fixture, size, direction] = GetParam();
  const QString currency = currencyOf(fixture);
  probe::lookAtWithFixture(
      QStringLiteral("MainShellCart"), QString::fromStdString(fixture), size, direction,
      [&](QQuickWindow& window, fx::ScreenFixture& used) {
        QQuickItem* text = nullptr;
        probe::settleUntil(used, [&] {
          text = probe::visibleItemNamed(window, QStringLiteral("overdueText"));
          return text != nullptr && probe::showsWhole(text, window);
        });
        ASSERT_NE(text, nullptr) << "no overdue banner";
        EXPECT_TRUE(probe::showsWhole(text, window)) << probe::describeItem(text);
        EXPECT_FALSE(text->property("truncated").toBool());
        // The amount runs from its left-to-right isolate to the end of the sentence, in bold.
        const QString plain = styledPlainText(text->property("text").toString());
        const qsizetype amountFrom = plain.indexOf(QChar(0x2066));
        ASSERT_GT(amountFrom, 0) << plain.toStdString();
        ASSERT_TRUE(plain.contains(currency.split(QLatin1Char(' ')).last()));
        int lineCount = 0;
        const std::vector<int> lines = linesOf(plain, amountFrom - 1, text, &lineCount);
        // Laid out as the item lays it out (as many lines), and the whole amount on one.
        EXPECT_EQ(lineCount, text->property("lineCount").toInt()) << plain.toStdString();
        const int amountLine = lines[static_cast<std::size_t>(amountFrom)];
        for (qsizetype i = amountFrom; i < plain.size(); ++i) {
          EXPECT_EQ(lines[static_cast<std::size_t>(i)], amountLine)
              << "\"" << plain.mid(amountFrom).toStdString() << "\" breaks before \""
              << plain.mid(i).toStdString() << "\" in " << lineCount << " lines";
          if (lines[static_cast<std::size_t>(i)] != amountLine) break;
        }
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
