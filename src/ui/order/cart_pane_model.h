#pragma once
// CartPaneModel: the cart pane of the order workspace over any cart (the app state's cart of
// the active customer, or an EditCart). It holds the pane's view states (the open editors,
// dialogs and sheets, the running commit, the discount field's text) and computes everything the
// pane shows: the header, the overdue banner, the cart's stock source, the line rows, the
// footer's totals and buttons. Its actions are the pane's taps.
//
// Redraws: the cart and the app state notify each property they change, and one tap changes
// several (the cart, its notes, its prices), so their notifications only mark the pane stale
// and it redraws once, after the current event-loop turn. The pane's own actions redraw at once.
//
// Reactions: the discount field follows the cart's discount (syncDiscountText) when the pane
// starts and whenever the discount changes; a change of the active customer also closes the
// discount editor and the line note editor.
//
// Commits: commitOrder and commitDraft set `committing` before they start the cart's confirm or
// draft save, and do nothing while it is set, so a double tap commits once. The work runs to
// its end even when the pane goes; only the pane's update is dropped then.
//
// GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>

#include <boost/signals2/connection.hpp>

#include "ui/bridge/app_context.h"
#include "ui/bridge/turn_coalescer.h"
#include "ui/order/cart_backend_ref.h"
#include "ui/order/cart_lines_model.h"
#include "ui/order/cart_totals.h"

namespace dz::ui {

class CartPaneModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // ---- Inputs
  // The cart; when none is given by the time the context is set, the app state's cart.
  Q_PROPERTY(CartBackendRef* backend READ backend WRITE setBackend NOTIFY backendChanged)
  // Show the stock-source controls (new orders).
  Q_PROPERTY(bool showsSourceControls READ showsSourceControls WRITE setShowsSourceControls
                 NOTIFY refreshed)
  // The confirm button's title; "" for the default ("تأكيد الطلب").
  Q_PROPERTY(QString confirmTitle READ confirmTitle WRITE setConfirmTitle NOTIFY refreshed)
  // The host can close the pane: the header shows the close button.
  Q_PROPERTY(bool hasClose READ hasClose WRITE setHasClose NOTIFY refreshed)

  // ---- View states
  Q_PROPERTY(bool showDisc READ showDisc NOTIFY viewStateChanged)
  Q_PROPERTY(bool confirmClear READ confirmClear NOTIFY viewStateChanged)
  Q_PROPERTY(bool confirmOversell READ confirmOversell NOTIFY viewStateChanged)
  Q_PROPERTY(bool showSourcePicker READ showSourcePicker NOTIFY viewStateChanged)
  Q_PROPERTY(QString lineOverrideProductId READ lineOverrideProductId NOTIFY viewStateChanged)
  Q_PROPERTY(QString priceEditProductId READ priceEditProductId NOTIFY viewStateChanged)
  Q_PROPERTY(bool committing READ committing NOTIFY viewStateChanged)
  Q_PROPERTY(QString expandedNote READ expandedNote NOTIFY viewStateChanged)
  Q_PROPERTY(QString discText READ discText NOTIFY viewStateChanged)

  // ---- Header, banner, source, empty state
  Q_PROPERTY(QString title READ title NOTIFY refreshed)
  Q_PROPERTY(int totalQuantity READ totalQuantity NOTIFY refreshed)
  Q_PROPERTY(QString quantityPillText READ quantityPillText NOTIFY refreshed)
  Q_PROPERTY(QString clearMessage READ clearMessage NOTIFY refreshed)
  Q_PROPERTY(bool showBanner READ showBanner NOTIFY refreshed)
  Q_PROPERTY(QString bannerAmountText READ bannerAmountText NOTIFY refreshed)
  // The banner says the balance is refused (a corrupt amount among the customer's orders or
  // payments) instead of showing an amount.
  Q_PROPERTY(bool bannerRefused READ bannerRefused NOTIFY refreshed)
  Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY refreshed)
  Q_PROPERTY(QString emptyMessage READ emptyMessage NOTIFY refreshed)
  Q_PROPERTY(bool showSourceButton READ showSourceButton NOTIFY refreshed)
  Q_PROPERTY(QString sourceName READ sourceName NOTIFY refreshed)
  Q_PROPERTY(bool sourceShort READ sourceShort NOTIFY refreshed)
  Q_PROPERTY(CartLinesModel* lines READ lines CONSTANT)

  // ---- Footer
  Q_PROPERTY(QString currency READ currency NOTIFY refreshed)
  Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY refreshed)
  Q_PROPERTY(bool showItemDiscount READ showItemDiscount NOTIFY refreshed)
  Q_PROPERTY(QString itemDiscountText READ itemDiscountText NOTIFY refreshed)
  Q_PROPERTY(QString totalText READ totalText NOTIFY refreshed)
  Q_PROPERTY(bool hasDiscount READ hasDiscount NOTIFY refreshed)
  Q_PROPERTY(QString discountText READ discountText NOTIFY refreshed)
  Q_PROPERTY(bool isNewOrder READ isNewOrder NOTIFY refreshed)
  Q_PROPERTY(QString orderDay READ orderDay NOTIFY refreshed)
  Q_PROPERTY(QString firstDay READ firstDay NOTIFY refreshed)
  Q_PROPERTY(QString lastDay READ lastDay NOTIFY refreshed)
  // "van" or "delivery".
  Q_PROPERTY(QString fulfillmentMode READ fulfillmentMode NOTIFY refreshed)
  Q_PROPERTY(QString orderNote READ orderNote NOTIFY refreshed)
  Q_PROPERTY(bool orderNoteGaugeVisible READ orderNoteGaugeVisible NOTIFY refreshed)
  Q_PROPERTY(double orderNoteGaugeValue READ orderNoteGaugeValue NOTIFY refreshed)
  Q_PROPERTY(QString confirmIcon READ confirmIcon NOTIFY refreshed)
  Q_PROPERTY(QString confirmLabel READ confirmLabel NOTIFY refreshed)
  // The label in its two parts, for a button too narrow for it on one line: the title over the
  // amount ("" without a customer, when the label is the title alone).
  Q_PROPERTY(QString confirmHeading READ confirmHeading NOTIFY refreshed)
  Q_PROPERTY(QString confirmAmount READ confirmAmount NOTIFY refreshed)
  Q_PROPERTY(bool commitEnabled READ commitEnabled NOTIFY refreshed)
  Q_PROPERTY(bool showDraft READ showDraft NOTIFY refreshed)
  Q_PROPERTY(QString shortageMessage READ shortageMessage NOTIFY refreshed)
  Q_PROPERTY(QString shortageAction READ shortageAction NOTIFY refreshed)

  // ---- Sheets
  Q_PROPERTY(bool cartSourceSheetOpen READ cartSourceSheetOpen NOTIFY refreshed)
  Q_PROPERTY(bool lineSourceSheetOpen READ lineSourceSheetOpen NOTIFY refreshed)
  Q_PROPERTY(bool priceSheetOpen READ priceSheetOpen NOTIFY refreshed)
  // What the source sheets are given: the active customer, the active cart's lines above 0,
  // and the active cart's quantity of the line sheet's product.
  Q_PROPERTY(QString sheetShopId READ sheetShopId NOTIFY refreshed)
  Q_PROPERTY(QVariantMap sheetCart READ sheetCart NOTIFY refreshed)
  Q_PROPERTY(int lineSheetQty READ lineSheetQty NOTIFY refreshed)

 public:
  explicit CartPaneModel(QObject* parent = nullptr);
  ~CartPaneModel() override;

  CartBackendRef* backend() const { return backend_; }
  void setBackend(CartBackendRef* backend);
  bool showsSourceControls() const { return showsSourceControls_; }
  void setShowsSourceControls(bool shows);
  QString confirmTitle() const { return confirmTitle_; }
  void setConfirmTitle(const QString& title);
  bool hasClose() const { return hasClose_; }
  void setHasClose(bool has);

  bool showDisc() const { return showDisc_; }
  bool confirmClear() const { return confirmClear_; }
  bool confirmOversell() const { return confirmOversell_; }
  bool showSourcePicker() const { return showSourcePicker_; }
  QString lineOverrideProductId() const { return lineOverrideProductId_; }
  QString priceEditProductId() const { return priceEditProductId_; }
  bool committing() const { return committing_; }
  QString expandedNote() const { return expandedNote_; }
  QString discText() const { return discText_; }

  QString title() const { return view_.title; }
  int totalQuantity() const { return static_cast<int>(view_.totalQuantity); }
  QString quantityPillText() const { return view_.quantityPillText; }
  QString clearMessage() const { return view_.clearMessage; }
  bool showBanner() const { return view_.showBanner; }
  QString bannerAmountText() const { return view_.bannerAmountText; }
  bool bannerRefused() const { return view_.bannerRefused; }
  bool isEmpty() const { return view_.isEmpty; }
  QString emptyMessage() const { return view_.emptyMessage; }
  bool showSourceButton() const { return view_.showSourceButton; }
  QString sourceName() const { return view_.sourceName; }
  bool sourceShort() const { return view_.sourceShort; }
  CartLinesModel* lines() { return &lines_; }

  QString currency() const { return view_.currency; }
  QString subtotalText() const { return view_.subtotalText; }
  bool showItemDiscount() const { return view_.showItemDiscount; }
  QString itemDiscountText() const { return view_.itemDiscountText; }
  QString totalText() const { return view_.totalText; }
  bool hasDiscount() const { return view_.hasDiscount; }
  QString discountText() const { return view_.discountText; }
  bool isNewOrder() const { return view_.isNewOrder; }
  QString orderDay() const { return view_.orderDay; }
  QString firstDay() const { return view_.firstDay; }
  QString lastDay() const { return view_.lastDay; }
  QString fulfillmentMode() const { return view_.fulfillmentMode; }
  QString orderNote() const { return view_.orderNote; }
  bool orderNoteGaugeVisible() const { return view_.orderNoteGaugeVisible; }
  double orderNoteGaugeValue() const { return view_.orderNoteGaugeValue; }
  QString confirmIcon() const { return view_.confirmIcon; }
  QString confirmLabel() const { return view_.confirmLabel; }
  QString confirmHeading() const { return view_.confirmHeading; }
  QString confirmAmount() const { return view_.confirmAmount; }
  bool commitEnabled() const { return view_.commitEnabled; }
  bool showDraft() const { return view_.showDraft; }
  QString shortageMessage() const { return view_.shortageMessage; }
  QString shortageAction() const { return view_.shortageAction; }

  bool cartSourceSheetOpen() const { return view_.cartSourceSheetOpen; }
  bool lineSourceSheetOpen() const { return view_.lineSourceSheetOpen; }
  bool priceSheetOpen() const { return view_.priceSheetOpen; }
  QString sheetShopId() const { return view_.sheetShopId; }
  QVariantMap sheetCart() const { return view_.sheetCart; }
  int lineSheetQty() const { return view_.lineSheetQty; }

  // The totals the footer shows.
  const CartTotals& totals() const { return totals_; }

  // ---- Header
  Q_INVOKABLE void requestClear();
  Q_INVOKABLE void acceptClear();
  Q_INVOKABLE void dismissClear();
  Q_INVOKABLE void close();

  // ---- Lines
  Q_INVOKABLE void setQty(const QString& productId, double qty);
  Q_INVOKABLE void toggleNote(const QString& productId);
  Q_INVOKABLE void setLineNote(const QString& productId, const QString& note);
  Q_INVOKABLE void openPriceEdit(const QString& productId);
  Q_INVOKABLE void dismissPriceEdit();
  Q_INVOKABLE void openLineSource(const QString& productId);
  Q_INVOKABLE void dismissLineSource();
  // The chip's "x": the line follows the cart's source again.
  Q_INVOKABLE void clearLineSource(const QString& productId);
  Q_INVOKABLE void openSourcePicker();
  Q_INVOKABLE void dismissSourcePicker();

  // ---- Footer
  Q_INVOKABLE void openDiscount();
  Q_INVOKABLE void editDiscountText(const QString& text);
  // Reads the field (a text that does not read, or a negative amount, is 0), cash-rounds it,
  // stores it and closes the editor.
  Q_INVOKABLE void confirmDiscount();
  // Removes the discount and closes the editor.
  Q_INVOKABLE void cancelDiscount();
  Q_INVOKABLE void setOrderDate(const QString& day);
  Q_INVOKABLE void setFulfillmentMode(const QString& mode);
  Q_INVOKABLE void setOrderNote(const QString& note);
  // The confirm button: no customer → selectCustomerRequested; a stock shortage → the alert;
  // otherwise commitOrder.
  Q_INVOKABLE void tapConfirm();
  // The alert's second button: commits without checking the stock again.
  Q_INVOKABLE void acceptOversell();
  Q_INVOKABLE void dismissOversell();
  Q_INVOKABLE void commitOrder();
  Q_INVOKABLE void commitDraft();

 signals:
  void backendChanged();
  void refreshed();
  void viewStateChanged();
  // A commit whose cart call answered true (the host's onConfirm).
  void confirmed();
  void closeRequested();
  void selectCustomerRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  // Everything the pane shows, recomputed by refresh().
  struct View {
    QString title;
    std::int64_t totalQuantity = 0;
    QString quantityPillText;
    QString clearMessage;
    bool showBanner = false;
    QString bannerAmountText;
    bool bannerRefused = false;
    bool isEmpty = true;
    QString emptyMessage;
    bool showSourceButton = false;
    QString sourceName;
    bool sourceShort = false;
    QString currency;
    QString subtotalText;
    bool showItemDiscount = false;
    QString itemDiscountText;
    QString totalText;
    bool hasDiscount = false;
    QString discountText;
    bool isNewOrder = false;
    QString orderDay;
    QString firstDay;
    QString lastDay;
    QString fulfillmentMode;
    QString orderNote;
    bool orderNoteGaugeVisible = false;
    double orderNoteGaugeValue = 0;
    QString confirmIcon;
    QString confirmLabel;
    QString confirmHeading;
    QString confirmAmount;
    bool commitEnabled = false;
    bool showDraft = false;
    QString shortageMessage;
    QString shortageAction;
    bool cartSourceSheetOpen = false;
    bool lineSourceSheetOpen = false;
    bool priceSheetOpen = false;
    QString sheetShopId;
    QVariantMap sheetCart;
    int lineSheetQty = 0;
  };

  // Recomputes everything the pane shows and emits refreshed() once.
  void refresh();
  void applyActiveTab();
  void syncDiscountText();
  void setDiscText(QString text);
  void setViewState(bool& field, bool value);
  void setViewState(QString& field, QString value);
  void setCommitting(bool committing);
  void commit(bool draft);
  store::CartBackend* cart() const;

  QPointer<CartBackendRef> backend_;
  // The app state's cart, made when no cart is given.
  CartBackendRef* appStateCart_ = nullptr;
  QMetaObject::Connection backendConnection_;
  bool showsSourceControls_ = false;
  QString confirmTitle_;
  bool hasClose_ = false;

  bool showDisc_ = false;
  bool confirmClear_ = false;
  bool confirmOversell_ = false;
  bool showSourcePicker_ = false;
  QString lineOverrideProductId_;
  QString priceEditProductId_;
  bool committing_ = false;
  QString expandedNote_;
  QString discText_;

  View view_;
  CartTotals totals_;
  // The notifications' refresh, once per event-loop turn; the pane's own actions run it at once.
  TurnCoalescer refreshes_{this, [this] { refresh(); }};
  CartLinesModel lines_;
  std::optional<double> seenDiscount_;
  std::optional<std::string> seenTab_;
  // The catalogue registry is rewritten after the products' own notification.
  boost::signals2::scoped_connection catalogueChanged_;
};

}  // namespace dz::ui
