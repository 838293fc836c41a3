// A named screen whose arrangement needs something of its fixture (the simulated printer, the
// development server) is refused over a fixture without it: nothing is drawn, and the one
// warning says which screen, which fixture and what it needs. Over its own fixture it draws.
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <string>

#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "ui/kit/gui_test_environment.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::screen_refusal {
namespace {

const bool kWebEngineReady = (useSoftwareRendering(), true);

struct Case {
  const char* screen;
  const char* fixture;
  const char* needs;  // what the warning names; null when the screen is drawn
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.screen << " over " << c.fixture; }

class ScreenRefusal : public ::testing::TestWithParam<Case> {};

TEST_P(ScreenRefusal, AScreenIsDrawnOnlyOverAFixtureThatCarriesIt) {
  const Case& c = GetParam();
  const auto entry = findScreen(QString::fromLatin1(c.screen));
  ASSERT_TRUE(entry) << c.screen;
  const RenderResult result =
      renderEntry(*entry, QString::fromLatin1(c.fixture), QSize(390, 844), Qt::RightToLeft);
  if (c.needs == nullptr) {
    EXPECT_FALSE(result.image.isNull());
    EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
    return;
  }
  EXPECT_TRUE(result.image.isNull());
  ASSERT_EQ(result.warnings.size(), 1) << result.warnings.join('\n').toStdString();
  const QString& warning = result.warnings.front();
  for (const QString& part : {QString::fromLatin1(c.screen), QString::fromLatin1(c.fixture),
                              QString::fromLatin1(c.needs)}) {
    EXPECT_TRUE(warning.contains(part)) << warning.toStdString() << " / " << part.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Entries, ScreenRefusal,
    ::testing::Values(Case{"PrinterSettingsFound", "seeded", "simulated printer"},
                      Case{"PrinterSettingsConnected", "seeded-long", "simulated printer"},
                      Case{"PrinterSettingsConnected", "empty", "simulated printer"},
                      Case{"PrinterSettings", "seeded-long", nullptr},
                      Case{"OrderConfirmedModalPrinter", "seeded", "printer"},
                      Case{"AdminReportsFailed", "empty", "development server"},
                      Case{"AdminReports", "printer", "development server"},
                      Case{"PrinterSettingsFound", "printer", nullptr}),
    [](const ::testing::TestParamInfo<Case>& info) {
      std::string name = std::string(info.param.screen) + "_" + info.param.fixture;
      for (char& ch : name) {
        if (ch == '-') ch = '_';
      }
      return name;
    });

}  // namespace
}  // namespace dz::screens::screen_refusal
