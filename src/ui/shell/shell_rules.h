#pragma once
// The main shell's plain rules: the width breakpoint, the image banner's text, the context menu's
// rows, the counts written in the view's locale and the texts of the payment prompts and the
// wipe dialog. Pure functions; safe from any thread.
#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/tenant_settings.h"

namespace dz::ui {

// Below 800 points the shell lays itself out compact; exactly 800 is regular.
inline constexpr double kCompactBelow = 800;
inline bool isCompactWidth(double width) { return width < kCompactBelow; }

// The window's horizontal size class is regular from 600 points (tablets, also in portrait);
// narrower windows (phones) are compact. The header shows the workspace pill on a compact
// layout only in a regular size class.
inline constexpr double kRegularSizeClassFrom = 600;
inline bool isRegularSizeClass(double width) { return width >= kRegularSizeClassFrom; }

// The image-sync banner's text: nothing below 1 remaining; "جارٍ تحميل الصور… N متبقّية" while
// reachable, else "⚠️ N صورة غير محمّلة — …". N in Western digits without grouping.
std::optional<std::string> imageSyncBannerText(std::int64_t remaining, bool reachable);

// An integer as a localised text interpolation writes it: in the digits of `localeName`
// ("ar_PS" writes Arabic-Indic digits) and without grouping separators.
QString localizedCount(std::int64_t value, const QString& localeName);

// One row of the context menu, top to bottom.
struct ContextMenuRow {
  enum class Kind { rep, divider, entry };
  Kind kind = Kind::entry;
  std::string key;    // what the entry does: "sell", "move", "receiving", "newProduct",
                      // "customers", "reports", "settings", "logout", "wipe"
  std::string title;
  std::string icon;
  bool selected = false;     // the console mode the row stands for is the current one
  bool destructive = false;  // drawn in danger
  friend bool operator==(const ContextMenuRow&, const ContextMenuRow&) = default;
};

// The rows for the current console mode and purchase permission: the rep row, a divider, the
// two mode rows, the receiving row only with `canPurchase`, a divider, the four navigation
// rows, a divider and the two sign-out rows.
std::vector<ContextMenuRow> contextMenuRows(bool moveMode, bool canPurchase);

// An amount in the prompts: formatNumber with the tenant's decimals, a space, its currency.
std::string promptAmount(double value, const model::TenantSettings& tenant);
// The same inside a prompt's message, which wraps: no line ends inside it (formatMoneyInText).
std::string promptAmountInText(double value, const model::TenantSettings& tenant);

// The second wipe dialog's message: with a count "هناك N عملية لم تتم …" (N in the locale's
// digits), without one the sentence that names no number.
QString unsyncedWipeMessage(std::optional<std::int64_t> count, const QString& localeName);

}  // namespace dz::ui
