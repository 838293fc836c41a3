// The load-from-orders picker, the move-all-stock sheet and the van manifest are laid out right
// to left whatever the tenant's direction: with a left-to-right tenant their cancel or close
// button still stands at the right, their action at the left.
#include <QQuickItem>
#include <gtest/gtest.h>

#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"
#include "ui/van/van_resources.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenOptions;
using testing::ScreenWindow;

TEST(VanSheets, FixedRightToLeftWithALeftToRightTenant) {
  struct Case {
    const char* file;
    const char* cancel;  // the cancel or close button, at the leading (right) edge
    const char* action;  // the bar's action, at the trailing (left) edge
  };
  const Case cases[] = {
      {"OrderLoadPickerView.qml", "pickerHeaderCancel", "pickerHeaderAction"},
      {"MoveAllView.qml", "moveAllHeaderCancel", nullptr},
      {"VanManifestView.qml", "manifestHeaderCancel", "manifestHeaderAction"},
  };
  auto fixture = ScreenFixture::make("seeded");
  for (const Case& c : cases) {
    for (const Qt::LayoutDirection direction : {Qt::LeftToRight, Qt::RightToLeft}) {
      SCOPED_TRACE(std::string(c.file) + (direction == Qt::LeftToRight ? " ltr" : " rtl"));
      ScreenOptions options;
      options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Van/") + QString::fromLatin1(c.file));
      options.prepareEngine = [](QQmlEngine& engine) { prepareVanEngine(engine); };
      options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
      options.size = {390, 844};
      options.direction = direction;
      options.pump = [&fixture] { fixture->pump(); };
      ScreenWindow window(options);
      ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
      window.pump();
      const QRectF cancel = window.geometryOf(QString::fromLatin1(c.cancel));
      ASSERT_GT(cancel.width(), 0);
      EXPECT_GT(cancel.left(), 390 / 2) << "the cancel button stands at the left";
      if (c.action != nullptr) {
        QQuickItem* action = window.find(QString::fromLatin1(c.action), false);
        ASSERT_NE(action, nullptr);
        if (action->isVisible()) {
          EXPECT_LT(window.geometryOf(QString::fromLatin1(c.action)).right(), 390 / 2);
        }
      }
      EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
    }
  }
}

}  // namespace
}  // namespace dz::ui
