// Every sheet, menu, dialog and popover the app shows scrolls only what does not fit: drawn as
// dz-screens draws it at 740x360 (a small phone held sideways), 844x390 (a phone held sideways),
// 1180x820 (the tablet) and 390x844 (a phone), right to left and left to right, no list in an
// open card can move while all of it shows, and none cuts its rows without scrolling them
// (tools/screens/testing/card_scrolls.h). The card screens are the sweeps' sheet screens and the
// other families' dialogs and sheets; in parts, side by side.
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/card_scrolls.h"
#include "tools/screens/testing/screen_sweep.h"

// A namespace of its own: the test programs are built as one unit.
namespace dz::screens::no_sheet_scrolls_when_it_fits {
namespace {

// The sheet screens of the sweeps, and the cards the other families raise over their screens.
void appendCardScreens(QList<ScreenEntry>& entries) {
  sweep::appendSheetScreens(entries);
  for (const char* name :
       {"EditOrderScanner", "ClientPicker", "OrderConfirmedModalPrinter",
        "MainShellUnsyncedWipeDialog", "ActivityFeedCancelOrderDialog",
        "ActivityFeedDeletePaymentDialog", "CustomerEditorDeleteDialog", "CustomerHubCountryCode",
        "ProductEditorDiscardDialog", "ProductEditorDeleteDialog"}) {
    if (const auto entry = findScreen(QString::fromLatin1(name))) entries.append(*entry);
  }
}

constexpr int kParts = 4;

std::vector<sweep::Slice> slices() {
  std::vector<sweep::Slice> all;
  for (int part = 0; part < kParts; ++part) {
    const sweep::Family cards{"Cards", appendCardScreens, part, kParts};
    for (const sweep::Slice& slice :
         sweep::slicesOf({cards}, {QSize(740, 360), QSize(844, 390), sweep::kWide, sweep::kCompact},
                         {QString()})) {
      all.push_back(slice);
    }
  }
  return all;
}

std::string nameOf(const ::testing::TestParamInfo<sweep::Slice>& info) {
  return sweep::sliceName(info.param);
}

class NoSheetScrollsWhenItFits : public ::testing::TestWithParam<sweep::Slice> {};

TEST_P(NoSheetScrollsWhenItFits, EveryOpenCardScrollsOnlyWhatDoesNotFit) {
  const sweep::Slice& slice = GetParam();
  QStringList faults;
  int cardsRead = 0;
  for (const ScreenEntry& entry : slice.family.entries()) {
    for (const QString& fixture : fixturesOf(entry)) {
      const QString where = auditWhere(entry.name, fixture, slice.size, slice.direction);
      bool looked = false;
      const RenderResult result = renderEntry(
          entry, fixture, slice.size, slice.direction, [&](RenderRequest& request) {
            request.inspect = [&](QQuickWindow& window, QQuickItem*) {
              looked = true;
              cardsRead += static_cast<int>(probe::listsInOpenCards(window).size());
              faults << probe::cardScrollFaults(window, where);
            };
          });
      EXPECT_TRUE(looked) << where.toStdString();
      EXPECT_TRUE(result.warnings.isEmpty())
          << where.toStdString() << ": " << result.warnings.join('\n').toStdString();
    }
  }
  // The sweep read the cards' lists: a card that rose in none of the drawings would pass unseen.
  EXPECT_GT(cardsRead, 0);
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << " faults:\n"
                                << faults.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Sizes, NoSheetScrollsWhenItFits, ::testing::ValuesIn(slices()), nameOf);

}  // namespace
}  // namespace dz::screens::no_sheet_scrolls_when_it_fits
