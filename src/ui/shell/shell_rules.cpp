/*
 * Turns plain values such as counts, flags and tenant settings into the shell's banner, menu,
 * prompt and wipe texts. Nothing is kept between calls: the caller passes in what each result
 * depends on, and the wording comes from shell_texts.
 */
#include "ui/shell/shell_rules.h"

#include <QLocale>

#include "model/number_format.h"
#include "ui/shell/shell_texts.h"

namespace dz::ui {

namespace st = shell_texts;

std::optional<std::string> imageSyncBannerText(std::int64_t remaining, bool reachable) {
  if (remaining < 1) return std::nullopt;
  // Integer to_string ignores the locale, so 1234 stays "1234" here, while localizedCount follows
  // the locale's digits.
  const std::string count = std::to_string(remaining);
  // The pieces are plain pointers; the sum works because count is a std::string and stands second.
  if (reachable) return st::kImagesLoadingPrefix + count + st::kImagesLoadingSuffix;
  return st::kImagesOfflinePrefix + count + st::kImagesOfflineSuffix;
}

QString localizedCount(std::int64_t value, const QString& localeName) {
  QLocale locale(localeName);
  // Without this option en_US would write 1234 as "1,234".
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(static_cast<qlonglong>(value));
}

std::vector<ContextMenuRow> contextMenuRows(bool moveMode, bool canPurchase) {
  using Kind = ContextMenuRow::Kind;
  std::vector<ContextMenuRow> rows;
  // Rows are filled by position: kind, key, title, icon, selected, destructive. Reordering the
  // struct's string fields would still compile and mix them up.
  rows.push_back({Kind::rep, "rep", "", "", false, false});
  rows.push_back({Kind::divider, "", "", "", false, false});
  // This row and the next take opposite flags, so exactly one mode is marked as selected.
  rows.push_back({Kind::entry, "sell", st::kMenuSell, "cart", !moveMode, false});
  rows.push_back({Kind::entry, "move", st::kMenuMove, "truck", moveMode, false});
  // There are 12 rows without this one and 13 with it, and the rows below shift by one; find a row
  // by its key, not its index.
  if (canPurchase) rows.push_back({Kind::entry, "receiving", st::kMenuReceiving, "inbox", false, false});
  rows.push_back({Kind::divider, "", "", "", false, false});
  rows.push_back({Kind::entry, "newProduct", st::kMenuNewProduct, "plus", false, false});
  rows.push_back({Kind::entry, "customers", st::kMenuCustomers, "store", false, false});
  rows.push_back({Kind::entry, "reports", st::kMenuReports, "chart-bar", false, false});
  rows.push_back({Kind::entry, "settings", st::kMenuSettings, "cog", false, false});
  rows.push_back({Kind::divider, "", "", "", false, false});
  rows.push_back({Kind::entry, "logout", st::kMenuLogout, "logout", false, true});
  rows.push_back({Kind::entry, "wipe", st::kMenuWipe, "trash", false, true});
  return rows;
}

std::string promptAmount(double value, const model::TenantSettings& tenant) {
  return model::formatMoney(value, static_cast<int>(tenant.currencyDecimals), tenant.currency);
}

std::string promptAmountInText(double value, const model::TenantSettings& tenant) {
  return model::formatMoneyInText(value, static_cast<int>(tenant.currencyDecimals),
                                  tenant.currency);
}

QString unsyncedWipeMessage(std::optional<std::int64_t> count, const QString& localeName) {
  // Absent means the count is not known. A count of 0 is known and still takes the path below,
  // with a zero in the sentence.
  if (!count) return QString::fromUtf8(st::kUnsyncedMessageUnknown);
  return QString::fromUtf8(st::kUnsyncedMessagePrefix) + localizedCount(*count, localeName) +
         QString::fromUtf8(st::kUnsyncedMessageSuffix);
}

}  // namespace dz::ui
