// Every sheet, menu, dialog and popover the app shows scrolls only what does not fit: drawn as
// dz-screens draws it at 740x360 (a small phone held sideways), 844x390 (a phone held sideways),
// 1180x820 (the tablet) and 390x844 (a phone), right to left and left to right, no list in an
// open card can move while all of it shows, and none cuts its rows without scrolling them
// (tools/screens/testing/card_scrolls.h). The card screens are the sweeps' sheet screens and the
// other families' dialogs and sheets; in parts, side by side. Cards whose content grows while
// they are open (the price sheet's refusal line, the payment form's cheque and its refusal, a
// failure in the sync panel) are read the same once grown, also at 1366x768.
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/card_scrolls.h"
#include "tools/screens/testing/screen_probe.h"
#include "tools/screens/testing/screen_sweep.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/order/price_sheet_model.h"
#include "ui/testing/screen_fixture.h"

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

// A card that grows while it is open: the screen that raises it, what makes it grow, and the
// item that shows once it has.
struct Growing {
  const char* name;
  const char* screen;
  std::function<void(ui::testing::ScreenFixture&, QQuickWindow&)> grow;
  const char* grown;
};

// The first object of type T under an item of the window (a card's model lives with the card,
// wherever in the window's items the card was laid).
template <typename T>
T* modelIn(QQuickWindow& window) {
  std::vector<QQuickItem*> pending{window.contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.back();
    pending.pop_back();
    if (auto* found = item->findChild<T*>(QString(), Qt::FindDirectChildrenOnly)) return found;
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return nullptr;
}

// An amount past what a sum of money holds: refused by the price sheet and the payment form.
const QString kTooLarge = QStringLiteral("100000000000000000000");

const Growing kGrowing[] = {
    {"price_refused", "PriceEditSheet",
     [](ui::testing::ScreenFixture&, QQuickWindow& window) {
       auto* price = modelIn<ui::PriceSheetModel>(window);
       ASSERT_NE(price, nullptr);
       price->setText(kTooLarge);
     },
     "priceMessage"},
    {"payment_cheque_refused", "PaymentModal",
     [](ui::testing::ScreenFixture&, QQuickWindow& window) {
       auto* payment = modelIn<ui::PaymentModalModel>(window);
       ASSERT_NE(payment, nullptr);
       payment->selectMethod(QStringLiteral("شيك"));
       payment->editAmount(kTooLarge);
     },
     "paymentConfirmMessage"},
    {"sync_failure", "MainShellSyncPanel",
     [](ui::testing::ScreenFixture& fixture, QQuickWindow&) {
       auto& state = fixture.app();
       fixture.harness().run(state.disconnectEngine());
       state.lastSyncError.set(std::string("upload: HTTP 500 internal server error"));
       state.syncWillAutoRetry.set(true);
       state.queueCount.set(3);
       state.pendingDeadLetterCount.set(2);
     },
     "syncFailureSection"},
};

// For the test's own messages.
void PrintTo(const Growing& growing, std::ostream* out) { *out << growing.name; }

using GrowingCase = std::tuple<Growing, QSize, Qt::LayoutDirection>;

class NoSheetScrollsWhenItFitsAsItGrows : public ::testing::TestWithParam<GrowingCase> {};

TEST_P(NoSheetScrollsWhenItFitsAsItGrows, TheGrownCardScrollsOnlyWhatDoesNotFit) {
  const auto& [growing, size, direction] = GetParam();
  const QString where = auditWhere(QString::fromLatin1(growing.screen), QStringLiteral("seeded"),
                                   size, direction) +
                        QStringLiteral(" grown");
  probe::lookAtWithFixture(
      QString::fromLatin1(growing.screen), QStringLiteral("seeded"), size, direction,
      [&](QQuickWindow& window, ui::testing::ScreenFixture& fixture) {
        ASSERT_FALSE(probe::listsInOpenCards(window).empty()) << "no card open";
        growing.grow(fixture, window);
        if (HasFatalFailure()) return;
        QQuickItem* grown = nullptr;
        ASSERT_TRUE(settleWindowUntil(
            fixture, window,
            [&] {
              grown = probe::visibleItemNamed(window, QString::fromLatin1(growing.grown));
              return grown != nullptr && grown->height() > 0.5;
            },
            "the card grown, at rest"));
        const QStringList faults = probe::cardScrollFaults(window, where);
        EXPECT_TRUE(faults.isEmpty()) << faults.join('\n').toStdString();
      });
}

std::string growingName(const ::testing::TestParamInfo<GrowingCase>& info) {
  return std::string(std::get<0>(info.param).name) + "_" +
         probe::drawingName({std::get<1>(info.param), std::get<2>(info.param)});
}

INSTANTIATE_TEST_SUITE_P(
    Cards, NoSheetScrollsWhenItFitsAsItGrows,
    ::testing::Combine(::testing::ValuesIn(kGrowing),
                       ::testing::Values(QSize(740, 360), QSize(844, 390), sweep::kWide,
                                         sweep::kCompact, QSize(1366, 768)),
                       ::testing::Values(Qt::RightToLeft, Qt::LeftToRight)),
    growingName);

}  // namespace
}  // namespace dz::screens::no_sheet_scrolls_when_it_fits
