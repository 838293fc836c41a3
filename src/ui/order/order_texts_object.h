/*
 * Exposes compile-time UTF-8 constants to QML as read-only properties. Each DZ_ORDER_TEXT line in
 * the class expands to one property and its getter, which builds a QString from the constant on
 * every read, so the object holds no text of its own. The macro is undefined after the class to
 * keep it out of the files that include this one.
 */
#pragma once
// OrderTexts: the fixed texts of the order screens for QML ("OrderTexts" in Dz.Order), read
// from order_texts.h so that each string exists once. GUI thread only.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "ui/order/order_texts.h"

namespace dz::ui {

// The getter needs public access, and the expansion ends in a private section, so whatever follows
// the last use must state its own access. CONSTANT fits because the text cannot change, and it
// spares a notify signal.
#define DZ_ORDER_TEXT(name, constant)                     \
  Q_PROPERTY(QString name READ name CONSTANT)             \
 public:                                                  \
  QString name() const { return QString::fromUtf8(order_texts::constant); } \
                                                          \
 private:

// The QML name and the constant are paired by hand and may differ: shortPill reads kShort. A
// misspelt constant fails to compile.
class OrderTexts : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

  DZ_ORDER_TEXT(currentOrder, kCurrentOrder)
  DZ_ORDER_TEXT(clearCart, kClearCart)
  DZ_ORDER_TEXT(closeCart, kCloseCart)
  DZ_ORDER_TEXT(clearTitle, kClearTitle)
  DZ_ORDER_TEXT(cancel, kCancel)
  DZ_ORDER_TEXT(overduePrefix, kOverduePrefix)
  DZ_ORDER_TEXT(balanceRefused, kBalanceRefused)
  DZ_ORDER_TEXT(sourceFrom, kSourceFrom)
  DZ_ORDER_TEXT(shortPill, kShort)
  DZ_ORDER_TEXT(changeSource, kChangeSource)
  DZ_ORDER_TEXT(lineNotePlaceholder, kLineNotePlaceholder)
  DZ_ORDER_TEXT(emptyTitle, kEmptyTitle)
  DZ_ORDER_TEXT(subtotal, kSubtotal)
  DZ_ORDER_TEXT(itemDiscount, kItemDiscount)
  DZ_ORDER_TEXT(total, kTotal)
  DZ_ORDER_TEXT(discount, kDiscount)
  DZ_ORDER_TEXT(editDiscount, kEditDiscount)
  DZ_ORDER_TEXT(addDiscount, kAddDiscount)
  DZ_ORDER_TEXT(confirmDiscount, kConfirmDiscount)
  DZ_ORDER_TEXT(cancelDiscount, kCancelDiscount)
  DZ_ORDER_TEXT(orderDate, kOrderDate)
  DZ_ORDER_TEXT(van, kVan)
  DZ_ORDER_TEXT(delivery, kDelivery)
  DZ_ORDER_TEXT(orderNoteHeading, kOrderNoteHeading)
  DZ_ORDER_TEXT(orderNotePlaceholder, kOrderNotePlaceholder)
  DZ_ORDER_TEXT(shortageTitle, kShortageTitle)
  DZ_ORDER_TEXT(saveDraft, kSaveDraft)
  DZ_ORDER_TEXT(saveDraftHint, kSaveDraftHint)
  DZ_ORDER_TEXT(changePrice, kChangePrice)
  DZ_ORDER_TEXT(listPrice, kListPrice)
  DZ_ORDER_TEXT(lastSalePrice, kLastSalePrice)
  DZ_ORDER_TEXT(minPrice, kMinPrice)
  DZ_ORDER_TEXT(newPrice, kNewPrice)
  DZ_ORDER_TEXT(save, kSave)
  DZ_ORDER_TEXT(resetPrice, kResetPrice)
  DZ_ORDER_TEXT(cartSourceTitle, kCartSourceTitle)
  DZ_ORDER_TEXT(lineSourceTitle, kLineSourceTitle)
  DZ_ORDER_TEXT(close, kClose)
  DZ_ORDER_TEXT(notEnough, kNotEnough)
  DZ_ORDER_TEXT(cartA11yPrefix, kCartA11yPrefix)

 public:
  // The default argument makes this a default constructor, which the QML engine needs to create a
  // singleton that has no static create function.
  explicit OrderTexts(QObject* parent = nullptr) : QObject(parent) {}
};

#undef DZ_ORDER_TEXT

}  // namespace dz::ui
