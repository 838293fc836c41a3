// A product's pack ("12 × 1") reads in one order wherever the rep sees it: on the catalogue
// card's badge, on the cart line and in the product editor's field, in the layout's reading
// order (right to left the number of pieces stands on the right, left to right on the left).
// Judged from the drawn pixels: the side of the text that holds more ink is the side of the
// longer number.
#include <QImage>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "state/app_state_cart.h"
#include "ui/kit/view_kit.h"
#include "ui/shell/testing/shell_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenWindow;

// Where the ink of `item` leans in the window's drawing `frame`: negative when most of it lies
// left of the middle of the ink, positive when right. The background is the crop's most
// common colour; ink is what differs from it clearly.
double inkLean(const QImage& frame, const QQuickItem* item) {
  const QRect area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()))
                         .toAlignedRect()
                         .intersected(frame.rect());
  const QImage crop = frame.copy(area);
  std::map<QRgb, int> counts;
  for (int y = 0; y < crop.height(); ++y) {
    for (int x = 0; x < crop.width(); ++x) ++counts[crop.pixel(x, y)];
  }
  QRgb background = 0;
  int most = 0;
  for (const auto& [colour, count] : counts) {
    if (count > most) std::tie(background, most) = std::tie(colour, count);
  }
  std::vector<double> columns(crop.width(), 0);
  int left = crop.width();
  int right = -1;
  for (int x = 0; x < crop.width(); ++x) {
    for (int y = 0; y < crop.height(); ++y) {
      const int contrast = std::abs(qGray(crop.pixel(x, y)) - qGray(background));
      if (contrast > 60) columns[x] += contrast;
    }
    if (columns[x] > 0) {
      left = std::min(left, x);
      right = x;
    }
  }
  if (right < left) return 0;
  double mass = 0;
  double moment = 0;
  for (int x = left; x <= right; ++x) {
    mass += columns[x];
    moment += columns[x] * x;
  }
  return moment / mass - (left + right) / 2.0;
}

// The visible items named `name` that lie wholly in the window.
std::vector<QQuickItem*> inView(ScreenWindow& window, const QString& name) {
  const QRectF shown(QPointF(0, 0), QSizeF(window.window().size()));
  std::vector<QQuickItem*> found;
  std::vector<QQuickItem*> pending{window.window().contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.back();
    pending.pop_back();
    if (item->objectName() == name && item->isVisible() &&
        shown.contains(item->mapRectToScene(QRectF(0, 0, item->width(), item->height())))) {
      found.push_back(item);
    }
    for (QQuickItem* child : item->childItems()) pending.push_back(child);
  }
  return found;
}

QQuickItem* firstInView(ScreenWindow& window, const QString& name) {
  const auto found = inView(window, name);
  return found.empty() ? nullptr : found.front();
}

QString productOf(const QQuickItem* item) {
  for (; item != nullptr; item = item->parentItem()) {
    const QVariant id = item->property("productId");
    if (id.isValid()) return id.toString();
  }
  return {};
}

TEST(PackTextOrder, TheCardTheCartAndTheEditorReadThePackAlikeInTheLayoutsOrder) {
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    const bool rightToLeft = direction == Qt::RightToLeft;
    SCOPED_TRACE(rightToLeft ? "right to left" : "left to right");
    auto fixture = ScreenFixture::make("seeded");
    if (!rightToLeft) {
      model::TenantSettings tenant = fixture->app().tenant.get();
      tenant.localeIdentifier = "en_US";
      tenant.rtl = false;
      fixture->app().tenant.set(tenant);
    }
    testing::ScreenOptions options;
    options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
    options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
    options.size = {1180, 820};
    options.direction = direction;
    options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
    options.pump = [&fixture] { fixture->pump(); };
    ScreenWindow window(std::move(options));
    ASSERT_TRUE(window.loaded());

    // A card in view whose pack is a two-digit count of single pieces ("12 × 1", "24 × 1").
    QQuickItem* badge = nullptr;
    QString id;
    ASSERT_TRUE(window.waitFor([&] {
      for (QQuickItem* item : inView(window, QStringLiteral("cardPack"))) {
        const std::string shown = withoutDirectionMarks(item->property("text").toString()).toStdString();
        if (shown.size() > 2 && shown.find(" × 1") == 2 && shown.size() == std::string(" × 1").size() + 2) {
          badge = item;
          id = productOf(item);
          return true;
        }
      }
      return false;
    }));
    const std::string pack = withoutDirectionMarks(badge->property("text").toString()).toStdString();
    SCOPED_TRACE(pack);

    state::AppStateCart cart(fixture->context()->appPtr());
    cart.setQty(id.toStdString(), 1);
    QQuickItem* line = nullptr;
    ASSERT_TRUE(window.waitFor([&] { return (line = firstInView(window, QStringLiteral("linePack_") + id)); }));

    // Right to left the longer number, read first, stands on the right.
    const double sign = rightToLeft ? 1 : -1;
    const QImage catalogue = window.grab();
    EXPECT_GT(sign * inkLean(catalogue, badge), 0.5) << "card badge";
    EXPECT_GT(sign * inkLean(catalogue, line), 0.5) << "cart line";

    window.click(QStringLiteral("cardEdit_") + id);
    QQuickItem* field = nullptr;
    ASSERT_TRUE(window.waitFor([&] {
      QQuickItem* row = firstInView(window, QStringLiteral("productPack"));
      field = row ? row->property("input").value<QQuickItem*>() : nullptr;
      return field != nullptr && row->mapToScene({0, 0}).y() < 820 &&
             window.find(QStringLiteral("productEditorView"))->mapToScene({0, 0}).y() == 0;
    }));
    EXPECT_EQ(withoutDirectionMarks(field->property("text").toString()).toStdString(), pack);

    EXPECT_GT(sign * inkLean(window.grab(), field), 0.5) << "editor field";
  }
}

// The mark that sets the reading order leaves the text as it was once taken out, and a text
// that already leads with a mark gets the asked one in its place.
TEST(PackTextOrder, TheReadingOrderMarkComesOffAgain) {
  for (const QString& text : {QStringLiteral("24 × 1"), QStringLiteral("كرتون ١٢ × ١.٨ لتر"),
                             QString(), QStringLiteral("في المصدر:")}) {
    for (const bool rightToLeft : {true, false}) {
      const QString shown = inReadingOrder(text, rightToLeft);
      EXPECT_EQ(shown.size(), text.size() + 1);
      EXPECT_EQ(withoutDirectionMarks(shown), text);
      EXPECT_EQ(inReadingOrder(shown, !rightToLeft), inReadingOrder(text, !rightToLeft));
      EXPECT_EQ(shown.isRightToLeft(), rightToLeft);
    }
  }
}

}  // namespace
}  // namespace dz::ui
