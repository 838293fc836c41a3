#pragma once
// The screen sweeps: every named screen of a family drawn over a fixture, at a size, in a
// direction, and every check that reads those drawings run over each one of them. A drawing is
// the costly part (a fixture set up: a development server, a full sync of the seed, orders
// placed; then the screen created, arranged and settled), so one drawing serves every check that
// reads it: the layout audit, and under the other tenants the amount checks.
//
// A sweep is one ctest test per family part, size, direction and fixture (the tests run side by
// side: the longest bounds the suite's time), so a family of many screens is cut into parts.
// GUI thread only.
#include <QQuickItem>
#include <QQuickWindow>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "model/number_format.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "tools/screens/testing/amount_reading.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/kit/theme.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens::sweep {

namespace fx = ui::testing;

// A family's named screens, or the `part`-th of `parts` (every parts-th screen, from the
// part-th): a family whose drawings together take much more than a minute is swept in parts.
struct Family {
  const char* name;
  void (*append)(QList<ScreenEntry>&);
  int part = 0;
  int parts = 1;

  QList<ScreenEntry> entries() const {
    QList<ScreenEntry> all;
    append(all);
    QList<ScreenEntry> mine;
    for (qsizetype i = part; i < all.size(); i += parts) mine.append(all[i]);
    return mine;
  }
  std::string label() const {
    return parts == 1 ? std::string(name) : std::string(name) + std::to_string(part + 1) + "of" +
                                                std::to_string(parts);
  }
};

inline void appendKitScreens(QList<ScreenEntry>& entries) {
  if (const auto gallery = findScreen(QStringLiteral("KitGallery"))) entries.append(*gallery);
}

// The named screens that show a sheet, a menu, a popover or a modal card over their screen (and
// the shell's transfer list, a column of its own beside the grid), drawn again in a short window
// (`kShortWindow`), where such a card is taller than the window and must scroll its own rows.
// Each sheet is drawn where the app shows it, at the height it is given there (the van's sheets
// in the shell, at most 0.85 of the window), not as its content alone with room to spare.
inline void appendSheetScreens(QList<ScreenEntry>& entries) {
  for (const char* name :
       {"MainShellMoveStock", "MainShellContextMenu", "MainShellSyncPanel", "MainShellClientPicker",
        "MainShellMoveStockSourceMenu", "MainShellMoveStockTargetMenu", "OrderConfirmedModal",
        "OrderConfirmedModalDelivery", "MainShellWipeDialog", "PaymentModal",
        "PaymentModalCheque", "PriceEditSheet", "CartSourcePicker", "LineSourcePicker",
        "CartClearDialog", "CartOversellDialog", "MainShellMoveAllSheet",
        "MainShellMoveAllSheetSourceMenu", "MainShellMoveAllSheetTargetMenu",
        "MainShellLoadFromOrders", "MainShellVanManifest", "CatalogGridSortMenu",
        "CatalogGridStockSheet", "ScannedProductNotFoundSheet"}) {
    if (const auto entry = findScreen(QString::fromLatin1(name))) entries.append(*entry);
  }
}

// Every family, the shell (the most screens, each settled the longest) in two parts.
inline std::vector<Family> allFamilies() {
  return {{"Kit", appendKitScreens},
          {"Shell", appendShellScreens, 0, 2},
          {"Shell", appendShellScreens, 1, 2},
          {"Login", appendLoginScreens},
          {"Catalog", appendCatalogScreens},
          {"Scanning", appendScanningScreens},
          {"Order", appendOrderScreens},
          {"Customers", appendCustomersScreens},
          {"Van", appendVanScreens},
          {"Settings", appendSettingsScreens},
          {"Admin", appendAdminScreens}};
}

// The families with screens drawn over a seeded state (the kit's gallery and the sign-in have
// none).
inline std::vector<Family> seededFamilies() {
  std::vector<Family> seeded;
  for (const Family& family : allFamilies()) {
    const std::string_view name(family.name);
    if (name != "Kit" && name != "Login") seeded.push_back(family);
  }
  return seeded;
}

inline const QString kSeeded = QStringLiteral("seeded");
inline const QSize kWide(1180, 820);
inline const QSize kCompact(390, 844);
// A phone held sideways: shorter than most sheets and menus.
inline const QSize kShortWindow(844, 390);

// One ctest test's share of a sweep: a family (part) drawn at a size, in a direction, over a
// fixture (each screen's own when empty).
struct Slice {
  Family family;
  QSize size;
  Qt::LayoutDirection direction;
  QString fixture;
};

// "Shell1of2_1180x820_RightToLeft_seeded_omr": the test's name in ctest.
inline std::string sliceName(const Slice& slice) {
  std::string name = slice.family.label() + "_" + std::to_string(slice.size.width()) + "x" +
                     std::to_string(slice.size.height()) +
                     (slice.direction == Qt::RightToLeft ? "_RightToLeft" : "_LeftToRight");
  if (!slice.fixture.isEmpty()) name += "_" + slice.fixture.toStdString();
  for (char& c : name) {
    if (c == '-') c = '_';
  }
  return name;
}

inline void PrintTo(const Slice& slice, std::ostream* out) { *out << sliceName(slice); }

// Every slice of `families` at each size and direction, over each fixture of `fixtures`.
inline std::vector<Slice> slicesOf(const std::vector<Family>& families, const QList<QSize>& sizes,
                                   const QStringList& fixtures) {
  std::vector<Slice> slices;
  for (const Family& family : families) {
    for (const QString& fixture : fixtures) {
      for (const QSize size : sizes) {
        for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
          slices.push_back({family, size, direction, fixture});
        }
      }
    }
  }
  return slices;
}

// ---- The amount checks under another tenant

// The other tenants the amounts are checked under: the fixture, its currency, decimals and the
// debt of its active customer (a third decimal that is not zero).
struct SweptTenant {
  const char* fixture;
  const char* currency;
  int decimals;
  double debt;
};
inline const SweptTenant kSweptTenants[] = {
    {"seeded-usd", fx::kForeignCurrency, fx::kForeignDecimals, fx::kForeignDebt},
    {"seeded-omr", fx::kArabicCurrency, fx::kArabicDecimals, fx::kArabicDebt},
};
inline const SweptTenant* sweptTenant(const QString& fixture) {
  for (const SweptTenant& tenant : kSweptTenants) {
    if (fixture == QLatin1String(tenant.fixture)) return &tenant;
  }
  return nullptr;
}

inline const QString kShekel = QString::fromUtf8("\u20AA");

// True for an item of the kit's Money component.
inline bool isKitMoney(const QObject* object) {
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    if (QByteArray(meta->className()).startsWith("Money_QMLTYPE")) return true;
  }
  return false;
}

// True when `item` or an item above it is a row of the settings' region presets, which name
// each preset's currency by design.
inline bool inPresetRow(const QQuickItem* item) {
  for (; item != nullptr; item = item->parentItem()) {
    if (item->objectName().startsWith(QLatin1String("preset_"))) return true;
  }
  return false;
}

// What a person sees of the settled window: every text of a visible, not fully transparent item,
// and every Money of the kit with the value it shows.
struct Seen {
  struct Text {
    QString where;  // the item's objectName, or its class when it has none
    QString text;
  };
  struct Amount {
    QString name;
    double value;
    QString text;
  };
  std::vector<Text> texts;
  std::vector<Amount> amounts;
  std::map<QString, QString> named;  // text of each visible item with an objectName
};

inline Seen look(QQuickWindow& window) {
  Seen seen;
  std::deque<QQuickItem*> pending{window.contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.front();
    pending.pop_front();
    if (!item->isVisible() || item->opacity() <= 0) continue;
    const QVariant text = item->property("text");
    if (text.metaType() == QMetaType::fromType<QString>() && !inPresetRow(item)) {
      const QString where = item->objectName().isEmpty()
                                ? QString::fromLatin1(item->metaObject()->className())
                                : item->objectName();
      seen.texts.push_back({where, text.toString()});
      if (!item->objectName().isEmpty()) seen.named[item->objectName()] = text.toString();
    }
    if (isKitMoney(item)) {
      seen.amounts.push_back(
          {item->objectName(), item->property("value").toDouble(), text.toString()});
    }
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return seen;
}

inline QString money(double value, int decimals, const std::string& currency) {
  return QString::fromStdString(model::formatMoney(value, decimals, currency));
}

// The faults of `seen` under a tenant showing `currency` with `decimals`: a text naming another
// currency (`foreign`), and a kit amount not written with the tenant's currency and decimals.
inline QStringList faultsOf(const Seen& seen, const QString& where, const QString& foreign,
                            int decimals, const std::string& currency) {
  QStringList faults;
  for (const auto& text : seen.texts) {
    if (text.text.contains(foreign)) {
      faults << where + QLatin1String(": ") + text.where + QLatin1String(" shows \"") + text.text +
                    QLatin1Char('"');
    }
  }
  for (const auto& amount : seen.amounts) {
    const QString expected = money(amount.value, decimals, currency);
    if (amount.text != expected) {
      faults << where + QLatin1String(": Money ") + amount.name + QLatin1String(" shows \"") +
                    amount.text + QLatin1String("\", not \"") + expected + QLatin1Char('"');
    }
  }
  return faults;
}

// The active customer's debt as the fixture leaves it, on the two screens that show it: the
// strip of the shell and the hub over it.
inline constexpr struct {
  const char* screen;
  const char* item;
} kDebtShown[] = {{"MainShell", "stripBalance"}, {"MainShellCustomerHub", "hubDebtAmount"}};

// The amount checks over a slice's drawings under one other tenant: no text holds the seed's
// currency (the region presets excepted), the kit's amounts are in the tenant's currency with
// its decimals, every amount and currency text is drawn whole (the number, one space, the
// currency with its full stops where the tenant wrote them), and the strip and the hub draw the
// active customer's debt alike, with its third decimal.
class AmountChecks {
 public:
  explicit AmountChecks(const SweptTenant& tenant) : tenant_(tenant) {}

  // Reads one settled drawing of `screen` (`where` says which).
  void read(QQuickWindow& window, const QString& screen, const QString& where) {
    const QString currency = QString::fromUtf8(tenant_.currency);
    const Seen seen = look(window);
    amounts_ += static_cast<int>(seen.amounts.size());
    faults_ << faultsOf(seen, where, kShekel, tenant_.decimals, tenant_.currency);
    faults_ << probe::amountReadingFaults(window.contentItem(), currency, where, &read_);
    for (const auto& shown : kDebtShown) {
      if (screen != QLatin1String(shown.screen)) continue;
      const QQuickItem* item = probe::visibleItemNamed(window, QString::fromLatin1(shown.item));
      debts_[screen] = item == nullptr ? QStringLiteral("(not shown)")
                                       : ui::testing::drawnLeftToRight(item);
    }
  }

  // The checks over every drawing read; `drawn` names the screens drawn.
  void expectAllRead(const QStringList& drawn) const {
    SCOPED_TRACE(tenant_.fixture);
    EXPECT_TRUE(faults_.isEmpty()) << faults_.size() << " faults:\n"
                                   << faults_.join('\n').toStdString();
    // The strip and the hub draw the active customer's debt alike, with its third decimal,
    // the currency whole after it.
    const QString debt =
        QString::fromStdString(model::formatNumber(tenant_.debt, tenant_.decimals)) +
        QLatin1Char(' ') + probe::currencyDrawn(QString::fromUtf8(tenant_.currency));
    ASSERT_EQ(debt.left(7), QStringLiteral("12.345 "));
    for (const auto& [screen, text] : debts_) {
      EXPECT_EQ(text.toStdString(), debt.toStdString()) << screen.toStdString();
    }
    for (const auto& shown : kDebtShown) {
      if (drawn.contains(QLatin1String(shown.screen))) {
        EXPECT_TRUE(debts_.count(QString::fromLatin1(shown.screen)))
            << shown.screen << " was drawn but its debt not read";
      }
    }
    if (drawn.contains(QStringLiteral("MainShell"))) {
      EXPECT_GT(amounts_, 0);
      EXPECT_GT(read_, 0);
    }
  }

 private:
  const SweptTenant& tenant_;
  QStringList faults_;
  std::map<QString, QString> debts_;  // screen -> the debt it draws, left to right
  int amounts_ = 0;
  int read_ = 0;  // amounts and currency texts whose drawing was read
};

// ---- The sweep

// What a slice's drawings are read for.
struct SweepChecks {
  bool audit = false;                       // the layout audit's findings, but the known ones
  const SweptTenant* amounts = nullptr;     // the amount checks under this tenant
  bool seededScreensOnly = false;           // only the screens drawn over a seeded state
};

// Draws every screen of the slice once and runs each check asked for over that one drawing.
// Every drawing comes out without a QML warning, and one drawn in move mode leaves the app-wide
// accent as it found it, so that the screens drawn after it keep the selling accent. Each
// finding and fault says where it was drawn: screen, fixture, size and direction.
inline void sweep(const Slice& slice, const SweepChecks& checks) {
  ASSERT_FALSE(ui::Theme::instance().accentMoveMode());
  const QList<ScreenEntry> entries = slice.family.entries();
  ASSERT_FALSE(entries.isEmpty()) << slice.family.label();
  std::optional<AmountChecks> amounts;
  if (checks.amounts) amounts.emplace(*checks.amounts);
  QStringList findings;
  QStringList drawnScreens;
  for (const ScreenEntry& entry : entries) {
    QStringList fixtures = fixturesOf(entry);
    if (checks.seededScreensOnly && !fixtures.contains(kSeeded)) continue;
    if (!slice.fixture.isEmpty()) fixtures = {slice.fixture};
    const QSize size = slice.size;
    for (const QString& fixture : fixtures) {
      drawnScreens << entry.name;
      const QString where = auditWhere(entry.name, fixture, size, slice.direction);
      bool looked = false;
      const RenderResult result =
          renderEntry(entry, fixture, size, slice.direction, [&](RenderRequest& request) {
            request.audit = checks.audit;
            request.inspect = [&](QQuickWindow& window, QQuickItem*) {
              looked = true;
              if (amounts) amounts->read(window, entry.name, where);
            };
          });
      EXPECT_TRUE(looked) << where.toStdString();
      EXPECT_FALSE(result.image.isNull()) << where.toStdString();
      EXPECT_TRUE(result.warnings.isEmpty())
          << where.toStdString() << ": " << result.warnings.join('\n').toStdString();
      EXPECT_FALSE(ui::Theme::instance().accentMoveMode())
          << where.toStdString() << " left the accent in move mode";
      for (const QString& finding : result.findings) {
        const QString line = where + QLatin1String(": ") + finding;
        if (!isKnownFinding(line)) findings.append(line);
      }
    }
  }
  ASSERT_FALSE(drawnScreens.isEmpty()) << slice.family.label() << " has no screen to draw";
  EXPECT_TRUE(findings.isEmpty()) << findings.size() << " findings:\n"
                                  << findings.join('\n').toStdString();
  if (amounts) amounts->expectAllRead(drawnScreens);
}

}  // namespace dz::screens::sweep
