#pragma once
// For tests of the named screens: whether the amounts a window shows read whole, in the order
// they are drawn (ui::testing::drawnLeftToRight), not only in their text. Under a tenant whose
// currency is `currency`:
//   - every amount written as one text (formatMoney: the number, a space, the currency, as a
//     left-to-right unit) is drawn as the number, one space, then the currency whole, side by
//     side, in a line of either direction;
//   - every amount of the kit drawn in two styles (StyledMoney) reads the same across its parts
//     (stacked: the number, then the currency whole on the line under it);
//   - every other text that names the currency draws it whole (its full stops where the tenant
//     wrote them: "ر.ع." is drawn ".ع.ر" from left to right, never "ع.ر." or ".ر.ع").
// GUI thread only.
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <deque>
#include <string>

#include "tools/screens/screen_catalog.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/testing/drawn_text.h"
#include "ui/testing/screen_fixture.h"
#include "state/app_state.h"
#include <QCoreApplication>
#include <gtest/gtest.h>

namespace dz::screens::probe {

// The currency as drawn alone (in a paragraph of its own direction): how it reads whole.
inline QString currencyDrawn(const QString& currency, const QFont& font = QFont()) {
  return ui::testing::drawnLeftToRight(currency, font);
}

inline bool isKitStyledMoney(const QObject* object) {
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    if (QByteArray(meta->className()).startsWith("StyledMoney_QMLTYPE")) return true;
  }
  return false;
}

inline bool isTextItem(const QObject* object) {
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    if (qstrcmp(meta->className(), "QQuickText") == 0) return true;
  }
  return false;
}

inline QString describe(const QQuickItem* item) {
  return item->objectName().isEmpty() ? QString::fromLatin1(item->metaObject()->className())
                                      : item->objectName();
}

// The faults of the amounts drawn under `root` (see above), each naming `where` and the item.
// `checked` counts the amounts and currency texts looked at.
inline QStringList amountReadingFaults(const QQuickItem* root, const QString& currency,
                                       const QString& where, int* checked = nullptr) {
  QStringList faults;
  const QString whole = currencyDrawn(currency);
  // formatMoney's shape: LRI, the number, a space, FSI, the currency, PDI, PDI.
  static const QRegularExpression kAmount(
      QStringLiteral("\u2066([^\u2066-\u2069]*) \u2068([^\u2066-\u2069]*)\u2069\u2069"));
  const auto fault = [&](const QQuickItem* item, const QString& drawn, const QString& wanted) {
    faults << where + QLatin1String(": ") + describe(item) + QLatin1String(" draws \"") + drawn +
                  QLatin1String("\", not \"") + wanted + QLatin1Char('"');
  };
  std::deque<const QQuickItem*> pending{root};
  while (!pending.empty()) {
    const QQuickItem* item = pending.front();
    pending.pop_front();
    if (!item->isVisible() || item->opacity() <= 0) continue;
    const auto children = item->childItems();
    if (isKitStyledMoney(item)) {
      const QString number = item->property("number").toString();
      const QString shown = item->property("currency").toString();
      // Stacked, the currency stands whole on a line of its own under the number.
      const QChar between = item->property("stacked").toBool() ? QLatin1Char('\n') : QLatin1Char(' ');
      const QString wanted = shown.isEmpty() ? number : number + between + currencyDrawn(shown);
      const QString drawn = ui::testing::drawnLeftToRight(item);
      if (checked != nullptr) ++*checked;
      if (drawn != wanted) fault(item, drawn, wanted);
      continue;  // its parts are read as one
    }
    pending.insert(pending.end(), children.begin(), children.end());
    if (!isTextItem(item)) continue;
    const QString text = item->property("text").toString();
    if (!text.contains(currency) || item->property("truncated").toBool()) continue;
    const QString drawn = ui::testing::drawnLeftToRight(item, 1e9);
    if (checked != nullptr) ++*checked;
    bool asAmount = false;
    for (auto match = kAmount.globalMatch(text); match.hasNext();) {
      const auto found = match.next();
      asAmount = true;
      const QString wanted = found.captured(1) + QLatin1Char(' ') + currencyDrawn(found.captured(2));
      if (!drawn.contains(wanted)) fault(item, drawn, wanted);
    }
    if (!asAmount && !drawn.contains(whole)) fault(item, drawn, whole);
  }
  return faults;
}

// Arranges the ActivityFeed screen on a customer whose orders are in the database (a sync leaves
// them in place) with its first order open, its details faded in: the order's lines and totals.
inline void openFirstStoredOrder(ui::testing::ScreenFixture& fixture, QObject* screen) {
  constexpr const char* kShop = "cus-0003";
  fixture.app().selectCustomer(kShop);
  screen->setProperty("shopId", QString::fromLatin1(kShop));
  auto* feed = screen->findChild<ui::ActivityFeedModel*>();
  ASSERT_NE(feed, nullptr);
  auto* item = qobject_cast<QQuickItem*>(screen);
  ASSERT_TRUE(item != nullptr && item->window() != nullptr);
  QString first;
  ASSERT_TRUE(settleUntil(
      fixture,
      [&] {
        for (const auto& entry : feed->feed()) {
          if (!entry.isOrder()) continue;
          first = QString::fromStdString(entry.rawId());
          return true;
        }
        return false;
      },
      std::string("an order in the feed of ") + kShop));
  feed->toggle(first);
  settleWindowUntil(
      fixture, *item->window(), [&] { return feed->openId() == first; },
      "the first order open, its details faded in");
}

}  // namespace dz::screens::probe
