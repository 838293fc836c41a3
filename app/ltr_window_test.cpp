// The app's window with a left-to-right tenant draws what the screen entries draw for it: the
// window of main() (Main.qml in the application main() makes, right to left whatever the
// tenant) beside the dz-screens entry of the same screen over the same fixture, at the same size
// (the entries set the application's direction to the tenant's). The PIN screen's back link (its
// chevron at the leading edge, pointing there, where the way back lies) and the catalogue's pack
// badges (a text with no letter of its own, whose reading order Qt takes from the layout) match.
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "model/tenant_slug.h"
#include "state/app_state.h"
#include "state/testing/session_test_support.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "ui/login/login_view_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::app {
namespace {

constexpr QSize kWindowSize(1180, 820);

using ui::testing::shownItem;

QRectF box(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// The product of the card `item` lies in.
QString productOf(const QQuickItem* item) {
  for (; item != nullptr; item = item->parentItem()) {
    const QVariant id = item->property("productId");
    if (id.isValid()) return id.toString();
  }
  return {};
}

// The app's tenant writes left to right, as the entries' left-to-right drawings have it.
void leftToRightTenant(ui::testing::ScreenFixture& fixture) {
  model::TenantSettings tenant = fixture.app().tenant.get();
  tenant.localeIdentifier = "en_US";
  tenant.rtl = false;
  fixture.app().tenant.set(tenant);
}

// main()'s window over the fixture's app state: Main.qml on an engine prepared as main()
// prepares it, in the application main() makes (right to left, whatever the tenant).
class AppWindow {
 public:
  explicit AppWindow(ui::testing::ScreenFixture& fixture)
      : fixture_(fixture) {
    ui::prepareShellEngine(engine_);
    engine_.rootContext()->setContextProperty(QStringLiteral("appName"), QStringLiteral("app"));
    engine_.rootContext()->setContextProperty(QStringLiteral("appContext"), fixture.context());
    engine_.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
    if (!engine_.rootObjects().isEmpty()) {
      window_ = qobject_cast<QQuickWindow*>(engine_.rootObjects().front());
    }
  }
  ~AppWindow() {
    // The window goes before the state it shows.
    for (QObject* root : engine_.rootObjects()) delete root;
  }
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;

  QQuickWindow* window() const { return window_; }
  // Turns the event loop and the app state until `done()`; a test failure at the calling line
  // after the tests' wait limit.
  bool waitFor(const std::function<bool()>& done,
               std::source_location where = std::source_location::current()) {
    return fixture_.pumpUntil(done, {}, where);
  }
  QImage grab() { return window_->grabWindow(); }

 private:
  ui::testing::ScreenFixture& fixture_;
  QQmlApplicationEngine engine_;
  QQuickWindow* window_ = nullptr;
};

// What the named entry draws left to right at the window's size: its image, and `look` run on
// its window before it goes.
QImage entryDrawing(const char* name, const QString& fixture,
                    const std::function<void(QQuickWindow&)>& look) {
  const auto entry = screens::findScreen(QString::fromLatin1(name));
  EXPECT_TRUE(entry.has_value()) << name;
  if (!entry) return {};
  const screens::RenderResult result = screens::renderEntry(
      *entry, fixture, kWindowSize, Qt::LeftToRight, [&](screens::RenderRequest& request) {
        request.inspect = [&](QQuickWindow& window, QQuickItem*) { look(window); };
      });
  return result.image;
}

TEST(LtrWindowMatchesEntries, ThePinScreensBackLinkPointsToTheLeadingEdgeAsInTheEntry) {
  QString entrySymbol;
  QRectF entryChevron;
  QRectF entryTitle;
  entryDrawing("LoginPinWrong", QStringLiteral("empty"), [&](QQuickWindow& window) {
    if (QQuickItem* chevron = shownItem(window, QStringLiteral("backLinkChevron"))) {
      entrySymbol = chevron->property("symbol").toString();
      entryChevron = box(chevron);
      entryTitle = box(chevron->parentItem());
    }
  });
  ASSERT_FALSE(entrySymbol.isEmpty());

  // The window with the entry's fixture: three reps, the PIN pad of one of them.
  auto fixture = ui::testing::ScreenFixture::make("empty");
  auto& harness = fixture->harness();
  harness.preferences().set(model::kTenantSlugKey, "acme");
  state::testing::enrolDirectly(harness.keychain(), "rep-ahmad", "refresh-ahmad", "2580");
  harness.addRosterEntry({"rep-ahmad", "أحمد خليل", "مندوب", "خط الشمال", "أ", 0.54, 0.1, 250});
  leftToRightTenant(*fixture);
  AppWindow app(*fixture);
  ASSERT_NE(app.window(), nullptr);
  ui::LoginViewModel* login = nullptr;
  ASSERT_TRUE(app.waitFor([&] { return (login = app.window()->findChild<ui::LoginViewModel*>()); }));
  login->pick(QStringLiteral("rep-ahmad"));
  QQuickItem* chevron = nullptr;
  ASSERT_TRUE(app.waitFor([&] {
    return (chevron = shownItem(*app.window(), QStringLiteral("backLinkChevron")));
  }));
  app.grab();

  // Left to right the way back is on the left: the chevron stands at the row's left end and
  // points left, in the window as in the entry.
  EXPECT_EQ(chevron->property("symbol").toString(), QStringLiteral("chevron.left"));
  EXPECT_EQ(entrySymbol, QStringLiteral("chevron.left"));
  EXPECT_EQ(box(chevron), entryChevron);
  EXPECT_EQ(box(chevron->parentItem()), entryTitle);
  EXPECT_LT(box(chevron).left(), box(chevron->parentItem()).center().x());
}

TEST(LtrWindowMatchesEntries, ThePackBadgesReadAsInTheEntry) {
  // The catalogue's first card in view: its product and its pack badge, as the entry draws it.
  QString entryProduct;
  QRectF entryBadge;
  const QImage entryImage = entryDrawing("RootView", QStringLiteral("seeded"), [&](QQuickWindow& window) {
    if (QQuickItem* badge = shownItem(window, QStringLiteral("cardPack"))) {
      entryBadge = box(badge);
      entryProduct = productOf(badge);
    }
  });
  ASSERT_FALSE(entryProduct.isEmpty());

  auto fixture = ui::testing::ScreenFixture::make("seeded");
  leftToRightTenant(*fixture);
  AppWindow app(*fixture);
  ASSERT_NE(app.window(), nullptr);
  QQuickItem* badge = nullptr;
  ASSERT_TRUE(app.waitFor([&] {
    badge = shownItem(*app.window(), QStringLiteral("cardPack"));
    return badge != nullptr && productOf(badge) == entryProduct;
  }));
  ASSERT_TRUE(app.waitFor([&] { return box(badge) == entryBadge; }));
  const QImage drawn = app.grab().copy(box(badge).toAlignedRect());
  const QImage expected = entryImage.copy(entryBadge.toAlignedRect());
  ASSERT_EQ(drawn.size(), expected.size());
  int differing = 0;
  for (int y = 0; y < drawn.height(); ++y) {
    for (int x = 0; x < drawn.width(); ++x) {
      if (std::abs(qGray(drawn.pixel(x, y)) - qGray(expected.pixel(x, y))) > 40) ++differing;
    }
  }
  EXPECT_LT(differing, drawn.width() * drawn.height() / 50)
      << "the pack badge of " << entryProduct.toStdString() << " reads otherwise in the window";
}

}  // namespace
}  // namespace dz::app
