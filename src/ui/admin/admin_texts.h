#pragma once
// The exact texts of the admin web screens, and which page each screen opens.
#include <string_view>

namespace dz::ui::admin_texts {

// One admin web screen: what it opens and what it says.
struct AdminWebPage {
  std::string_view key;  // "purchases", "reports" or "settings": how QML names the screen
  std::string_view title;
  std::string_view path;
  bool documentScan;
  std::string_view loadingText;
  std::string_view failureTitle;
  std::string_view retryAccessibleName;
};

inline constexpr AdminWebPage kReceiving{
    "purchases",          "استلام بضاعة",
    "/admin/commerce/purchases", true,
    "جارٍ فتح صفحة المشتريات…",
    "تعذّر فتح صفحة المشتريات",
    "إعادة محاولة فتح صفحة المشتريات"};
inline constexpr AdminWebPage kReports{
    "reports",          "التقارير",
    "/admin/commerce/reports", false,
    "جارٍ فتح صفحة التقارير…",
    "تعذّر فتح صفحة التقارير",
    "إعادة محاولة فتح صفحة التقارير"};
inline constexpr AdminWebPage kCommerceSettings{
    "settings",          "إعدادات المتجر",
    "/admin/commerce/settings", true,
    "جارٍ فتح صفحة الإعدادات…",
    "تعذّر فتح صفحة الإعدادات",
    "إعادة محاولة فتح صفحة الإعدادات"};

inline constexpr std::string_view kFailureHint = "تأكد من الاتصال بالإنترنت ثم أعد المحاولة.";
inline constexpr std::string_view kRetry = "إعادة المحاولة";
inline constexpr std::string_view kClose = "إغلاق";

}  // namespace dz::ui::admin_texts
