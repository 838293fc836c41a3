/*
 * Turns the UTF-8 constants of login_texts.h into one map of QStrings, the value behind the `text`
 * property. Wrong-PIN and lock messages, the feature lines and the workspace prefix are not in it:
 * the login models put those together from the same constants.
 */
#include "ui/login/login_texts_object.h"

#include "ui/login/login_texts.h"

namespace dz::ui {

QVariantMap LoginTexts::text() {
  using namespace login;
  // The Arabic constants are UTF-8, where a letter takes two bytes; reading them as Latin-1 would
  // show two wrong characters for each.
  const auto t = [](const char* text) { return QString::fromUtf8(text); };
  // QML looks these keys up at run time, so a renamed key still compiles but reads as undefined
  // there.
  return {{QStringLiteral("brandWord"), t(kBrandWord)},
          {QStringLiteral("brandDot"), t(kBrandDot)},
          {QStringLiteral("brandTitle"), t(kBrandTitle)},
          {QStringLiteral("brandTitleOneLine"), t(kBrandTitleOneLine)},
          {QStringLiteral("brandDescription"), t(kBrandDescription)},
          {QStringLiteral("chooseAccount"), t(kChooseAccount)},
          {QStringLiteral("emptyRoster"), t(kEmptyRoster)},
          {QStringLiteral("newRep"), t(kNewRep)},
          {QStringLiteral("dataOnDevice"), t(kDataOnDevice)},
          {QStringLiteral("switchAccount"), t(kSwitchAccount)},
          {QStringLiteral("enterPin"), t(kEnterPin)},
          {QStringLiteral("offlineNote"), t(kOfflineNote)},
          {QStringLiteral("sessionExpiredTitle"), t(kSessionExpiredTitle)},
          {QStringLiteral("sessionExpiredBody"), t(kSessionExpiredBody)},
          {QStringLiteral("signInAgain"), t(kSignInAgain)},
          {QStringLiteral("back"), t(kBack)},
          {QStringLiteral("enrollTitle"), t(kEnrollTitle)},
          {QStringLiteral("enrollSubtitle"), t(kEnrollSubtitle)},
          {QStringLiteral("slugLabel"), t(kSlugLabel)},
          {QStringLiteral("slugPlaceholder"), t(kSlugPlaceholder)},
          {QStringLiteral("pinLabel"), t(kPinLabel)}};
}

}  // namespace dz::ui
