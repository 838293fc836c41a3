// The customer hub: the links it opens (exact text), the country-code question, the debt line
// and the chips, the editor push, and the whole hub offscreen over the seeded fixture recording
// a cheque payment with a photo that then goes up to the development server.
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>

#include "devserver/dev_server.h"
#include "platform/image_picker.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "platform/qt/qt_image_codec.h"
#include "platform/url_opener.h"
#include "ui/customers/client_picker_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/customers_resources.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/order/cart_pane_model.h"
#include "ui/customers/testing/customers_fixture.h"
#include "ui/testing/screen_window.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::CustomersFixture;
using testing::makeOrder;
using testing::makePayment;
using testing::makeShop;

TEST(CustomerHub, TheTelephoneLinkKeepsNumbersOfAnyScriptAndPlusSigns) {
  const std::pair<const char*, const char*> cases[] = {
      {"+970 59-123 4567", "tel://+970591234567"},
      {"0599 123 456", "tel://0599123456"},
      {"٠٥٩٩١٢٣٤٥٦", "tel://٠٥٩٩١٢٣٤٥٦"},
      {"call the owner", "tel://"},
      {"(02) 295-1234 ext. 5", "tel://0229512345"},
  };
  for (const auto& [phone, link] : cases) EXPECT_EQ(telephoneLink(phone), link) << phone;
  EXPECT_EQ(hubSubtitle("", ""), "");
  EXPECT_EQ(hubSubtitle("", "شارع القدس"), "شارع القدس");
  EXPECT_EQ(hubSubtitle("البيرة", "شارع القدس"), "البيرة شارع القدس");
  EXPECT_EQ(hubSubtitle("البيرة", ""), "البيرة");
}

class CustomerHubState : public ::testing::Test, public CustomersFixture {
 protected:
  CustomerHubState() {
    context.setUrlOpener(opener);
    shop = makeShop("shop", "بقالة النور", "البيرة");
    shop.address = "شارع القدس";
    shop.phone = "0599 123 456";
    setShops({shop});
    state().syncedCustomers.set({store::SyncedCustomer{"shop", "بقالة النور (row)", "", "", "",
                                                       "", "", "", ""}});
    state().selectCustomer("shop");
    model.setShopId(QStringLiteral("shop"));
    model.setContext(&context);
  }
  void setLocale(const std::string& locale) {
    model::TenantSettings tenant = state().tenant.get();
    tenant.localeIdentifier = locale;
    state().tenant.set(tenant);
  }
  void setPhone(const std::string& phone) {
    shop.phone = phone;
    model::setCatalogShops({shop});
    state().activeTab.set("shop");  // any change of the state redraws the hub
  }

  std::shared_ptr<platform::FakeUrlOpener> opener = std::make_shared<platform::FakeUrlOpener>();
  model::Shop shop;
  CustomerHubModel model;
};

TEST_F(CustomerHubState, MessagingAsksForTheCountryCodeOfALocalPalestinianNumberOnly) {
  struct Case {
    const char* locale;
    const char* phone;
    bool asks;
    std::vector<std::string> opened;  // at once, or after "970" when it asks
  };
  const Case cases[] = {
      {"ar_PS", "0599 123 456", true, {"https://wa.me/970599123456?text="}},
      {"ar_PS", "+972 59 123 4567", false, {"https://wa.me/972591234567?text="}},
      {"ar_PS", "970599123456", false, {"https://wa.me/970599123456?text="}},
      {"ar_JO", "0791 234 567", false, {"https://wa.me/962791234567?text="}},
      {"en", "0599 123 456", false, {"https://wa.me/0599123456?text="}},
  };
  for (const Case& c : cases) {
    opener->opened.clear();
    setLocale(c.locale);
    setPhone(c.phone);
    model.chat();
    EXPECT_EQ(model.waPickerOpen(), c.asks) << c.locale << " " << c.phone;
    if (c.asks) {
      EXPECT_TRUE(opener->opened.empty());
      model.chooseDialCode(QStringLiteral("970"));
      EXPECT_FALSE(model.waPickerOpen());
    }
    EXPECT_EQ(opener->opened, c.opened) << c.locale << " " << c.phone;
  }

  setLocale("ar_PS");
  setPhone("0599 123 456");
  opener->opened.clear();
  model.chat();
  model.chooseDialCode(QStringLiteral("972"));
  model.chat();
  model.chooseDialCode(QString());  // cancel opens nothing
  EXPECT_FALSE(model.waPickerOpen());
  EXPECT_EQ(opener->opened, std::vector<std::string>{"https://wa.me/972599123456?text="});

  model.call();
  EXPECT_EQ(opener->opened.back(), "tel://0599123456");
}

TEST_F(CustomerHubState, ChipsFollowThePhoneAndTheDebtLineFollowsTheLedger) {
  struct PhoneCase {
    const char* phone;
    bool call;
    bool chat;
  };
  for (const PhoneCase& c : {PhoneCase{"", false, false}, PhoneCase{"٠٥٩٩١٢٣", true, false},
                             PhoneCase{"ask at the counter", true, false},
                             PhoneCase{"+970-59 123", true, true}}) {
    setPhone(c.phone);
    EXPECT_EQ(model.showsCall(), c.call) << c.phone;
    EXPECT_EQ(model.showsWhatsApp(), c.chat) << c.phone;
  }
  setPhone("ask at the counter");
  model.call();
  EXPECT_EQ(opener->opened, std::vector<std::string>{"tel://"});

  EXPECT_EQ(model.subtitle().toStdString(), "البيرة شارع القدس");
  EXPECT_FALSE(model.inDebt());
  EXPECT_EQ(model.debtLabel().toStdString(), "لا مديونية على الزبون");
  EXPECT_EQ(model.debtStatus().toStdString(), "لا مديونية");

  setOrders("shop", {makeOrder("o", daysAgo(3), model::OrderStatus::delivered, 1250.456)});
  EXPECT_TRUE(model.inDebt());
  EXPECT_EQ(model.debtStatus().toStdString(), "مستحقّة عليه");
  EXPECT_EQ(model.debtLabel().toStdString(), "مستحقّة على الزبون \u20661,250.46 \u2068₪\u2069\u2069");

  setPayments("shop", {makePayment("p", daysAgo(1), 1300.456)});  // a credit of 50
  EXPECT_FALSE(model.inDebt());
  EXPECT_DOUBLE_EQ(model.shownAmount(), 50);
  EXPECT_EQ(model.debtStatus().toStdString(), "لا مديونية");

  // Without an active customer the balance is 0.
  setPayments("shop", {});
  state().selectCustomer("");
  EXPECT_FALSE(model.inDebt());
  EXPECT_EQ(model.balance(), 0);
}

TEST_F(CustomerHubState, EditPushesTheSyncedRowAndTabsSwitch) {
  QSignalSpy pushes(&model, &CustomerHubModel::editingChanged);
  model.edit();
  EXPECT_EQ(model.editingCustomerId().toStdString(), "shop");
  EXPECT_EQ(model.editingCustomerName().toStdString(), "بقالة النور (row)");
  model.editorClosed();
  EXPECT_TRUE(model.editingCustomerId().isEmpty());
  state().syncedCustomers.set({});
  model.edit();  // not among the synced rows yet: nothing
  EXPECT_TRUE(model.editingCustomerId().isEmpty());
  EXPECT_EQ(pushes.count(), 2);

  EXPECT_EQ(model.tab().toStdString(), "overview");
  model.setTab(QStringLiteral("activity"));
  EXPECT_EQ(model.tab().toStdString(), "activity");
  model.setTab(QStringLiteral("elsewhere"));
  EXPECT_EQ(model.tab().toStdString(), "activity");
}

// The hub over the seeded fixture, used as a rep would: a cheque payment with a photo from an
// image file. The first upload of the photo fails; a sync later sends it and removes the file.
TEST(CustomerHubScreen, RecordsAChequePaymentWithAPhotoThatGoesUpOnTheNextSync) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& app = fixture->app();
  auto picker = std::make_shared<platform::FakeImagePicker>();
  auto opener = std::make_shared<platform::FakeUrlOpener>();
  // A device without a usable camera: the photo comes from the library.
  auto camera = std::make_shared<platform::qtcam::testing::ImageCameraBackend>();
  camera->supported = false;
  fixture->context()->setCamera(camera);
  fixture->context()->setImagePicker(picker);
  fixture->context()->setUrlOpener(opener);
  fixture->server()->faults().set("cheque_upload", devserver::Fault::serverError);

  // Open the shop, as the picker does.
  app.selectCustomer("cus-0003");
  ASSERT_GT(app.balance("cus-0003").value(), 0);
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/CustomerHub.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())},
                               {"shopId", QStringLiteral("cus-0003")}};
  options.size = {390, 844};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCustomersEngine(engine); };
  options.pump = [&] { fixture->pump(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded());
  EXPECT_EQ(window.textOf("hubDebtStatus").toStdString(), "مستحقّة عليه");
  EXPECT_TRUE(window.find("overviewAgeing")->isVisible());

  window.click("hubPay");
  EXPECT_TRUE(window.waitFor([&] {
    auto* amount = window.find("paymentAmount", false);
    return amount && amount->isVisible();
  }));
  window.typeIntoField("paymentAmount", QStringLiteral("٥٠"));
  ASSERT_TRUE(window.click("paymentMethod2"));
  EXPECT_FALSE(window.find("paymentConfirm")->isEnabled());  // no photo yet
  window.click("chequeCapture");
  ASSERT_TRUE(window.waitFor([&] { return picker->pendingCount() == 1u; }));

  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("cheque.jpg"));
  QImage photo(2400, 1200, QImage::Format_RGB32);
  photo.fill(QColor(200, 220, 255));
  ASSERT_TRUE(photo.save(file));
  QFile input(file);
  ASSERT_TRUE(input.open(QIODevice::ReadOnly));
  const QByteArray bytes = input.readAll();
  picker->answer(platform::QtImageCodec().decode(
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())), 8192));
  EXPECT_TRUE(window.waitFor([&] { return window.find("chequeCard")->isVisible(); }));
  EXPECT_TRUE(window.find("paymentConfirm")->isEnabled());
  EXPECT_EQ(window.find("paymentConfirm")->property("title").toString().toStdString(),
            "تأكيد الدفعة · \u206650 \u2068₪\u2069\u2069");

  window.click("paymentConfirm");
  const fs::path cheques = app.chequesDirectory();
  std::string paymentId;
  EXPECT_TRUE(window.waitFor([&] {
    for (const auto& payment : app.activeShopPayments()) {
      if (payment.method == "شيك" && payment.amount == 50) paymentId = payment.id;
    }
    return !paymentId.empty();
  }));
  ASSERT_FALSE(paymentId.empty());
  EXPECT_EQ(fixture->harness().texts("SELECT customer_id || '|' || amount || '|' || method FROM "
                                     "commerce_payments WHERE id = '" + paymentId + "'"),
            std::vector<std::string>{"cus-0003|50.0|شيك"});
  const std::string uploadPath = "/api/commerce/payments/" + paymentId + "/check";
  // The first upload was refused: the photo waits in the cheques folder. The switch is cleared
  // once the server has answered with the refusal, not when the upload arrives (the server
  // takes the fault later, while it answers).
  const auto refused = [&] {
    const auto uploads = fixture->server()->recorder().matching(uploadPath);
    return std::any_of(uploads.begin(), uploads.end(),
                       [](const auto& upload) { return upload.status == 500; });
  };
  ASSERT_TRUE(window.waitFor(refused));
  EXPECT_TRUE(fs::exists(cheques / (paymentId + ".jpg")));
  EXPECT_FALSE(window.find("hubPayment")->property("isPresented").toBool());

  // The next sync sends it; the file goes once the platform has it, and the payment is there.
  fixture->server()->faults().clear("cheque_upload");
  app.manualSync();
  EXPECT_TRUE(window.waitFor([&] { return !fs::exists(cheques / (paymentId + ".jpg")); }));
  EXPECT_GE(fixture->server()->recorder().matching(uploadPath).size(), 2u);
  EXPECT_TRUE(window.waitFor(
      [&] { return fixture->server()->data().hasRow("commerce_payments", paymentId); }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// ---- Payments over the real hub

// The hub's QML over `context`, as the shell shows it.
std::unique_ptr<testing::ScreenWindow> hubWindow(QObject* context, const QString& shopId,
                                                 std::function<void()> pump) {
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/CustomerHub.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(context)},
                               {"shopId", shopId}};
  options.size = {390, 844};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCustomersEngine(engine); };
  options.pump = std::move(pump);
  return std::make_unique<testing::ScreenWindow>(std::move(options));
}

bool paymentFieldShown(testing::ScreenWindow& window) {
  auto* amount = window.find("paymentAmount", false);
  return amount != nullptr && amount->isVisible();
}

// "دفعة" tapped again at once after a cancel or a save, while the modal still fades out, shows
// a new payment: an empty amount and a disabled confirm, so a further tap records nothing.
TEST(PaymentModalFresh, PresentedAgainAtOnceAfterACancelOrASaveStartsEmpty) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& app = fixture->app();
  app.selectCustomer("cus-0003");
  auto window = hubWindow(fixture->context(), QStringLiteral("cus-0003"), [&] { fixture->pump(); });
  ASSERT_TRUE(window->loaded());

  window->click("hubPay");
  ASSERT_TRUE(window->waitFor([&] { return paymentFieldShown(*window); }));
  window->typeIntoField("paymentAmount", QStringLiteral("٥٠"));
  EXPECT_TRUE(window->find("paymentConfirm")->isEnabled());
  window->click("paymentCancel");
  window->click("hubPay");
  ASSERT_TRUE(window->waitFor([&] { return paymentFieldShown(*window); }));
  EXPECT_EQ(window->textOf("paymentAmount"), QString());
  EXPECT_FALSE(window->find("paymentConfirm")->isEnabled());

  // Less than the shop owes, so that "دفعة" stays on the hub whenever the save lands.
  const auto paymentsBefore = app.activeShopPayments().size();
  ASSERT_GT(app.balance("cus-0003").value(), 10);
  window->typeIntoField("paymentAmount", QStringLiteral("١٠"));
  window->click("paymentConfirm");
  window->click("hubPay");
  ASSERT_TRUE(window->waitFor([&] { return paymentFieldShown(*window); }));
  EXPECT_EQ(window->textOf("paymentAmount"), QString());
  EXPECT_FALSE(window->find("paymentConfirm")->isEnabled());
  window->click("paymentConfirm");
  ASSERT_TRUE(window->waitFor([&] { return app.activeShopPayments().size() == paymentsBefore + 1; }));
  fixture->pump();
  EXPECT_EQ(app.activeShopPayments().size(), paymentsBefore + 1);
  EXPECT_TRUE(window->warnings().isEmpty()) << window->warnings().join('\n').toStdString();
}

// The model's save keeps its own rules, whatever the button shows.
TEST(PaymentModalFresh, SaveRefusesWhatTheConfirmButtonWouldRefuse) {
  CustomersFixture f;
  f.setShops({makeShop("shop", "بقالة النور")});
  f.state().selectCustomer("shop");
  PaymentModalModel modal;
  modal.setContext(&f.context);
  modal.save();  // no amount
  modal.editAmount(QStringLiteral("0"));
  modal.save();
  modal.editAmount(QStringLiteral("20"));
  modal.selectMethod(QStringLiteral("شيك"));
  modal.save();  // a cheque without its photo
  f.settle();
  EXPECT_FALSE(modal.saving());
  EXPECT_TRUE(f.state().activeShopPayments().empty());
}

// Editing payment A, closing, and at once editing payment B shows B's amount and saves B.
TEST(PaymentModalFresh, TheEditorOfAnotherPaymentShowsAndSavesThatPayment) {
  CustomersFixture f;
  f.setShops({makeShop("shop", "بقالة النور")});
  f.state().selectCustomer("shop");
  f.setPayments("shop", {makePayment("pa", f.daysAgo(1), 10), makePayment("pb", f.daysAgo(2), 25)});
  PaymentModalModel modal;
  modal.setContext(&f.context);
  modal.setEditingPaymentId(QStringLiteral("pa"));
  EXPECT_EQ(modal.amountText(), QStringLiteral("10"));
  modal.editAmount(QStringLiteral("11"));
  modal.setEditingPaymentId(QString());
  modal.setEditingPaymentId(QStringLiteral("pb"));
  EXPECT_EQ(modal.amountText(), QStringLiteral("25"));
  EXPECT_DOUBLE_EQ(modal.amountValue(), 25);
}

// A balance with more decimals than the currency's (3 x 1.1001 = 3.3003) is shown and recorded
// at the currency's decimals: "كامل المبلغ" writes "3.3" and the payment is 3.3.
TEST(PaymentModalFresh, TheFullAmountChipWritesTheCurrencysDecimals) {
  CustomersFixture f;
  f.setShops({makeShop("shop", "بقالة النور")});
  f.state().selectCustomer("shop");
  model::Order order = makeOrder("o", f.daysAgo(1), model::OrderStatus::delivered, 0);
  order.items = {model::OrderItem{"p", 3, 1.1001, ""}};
  f.setOrders("shop", {order});
  ASSERT_EQ(f.state().balance("shop").value(), 3.3003);
  auto window = hubWindow(&f.context, QStringLiteral("shop"), [&] { f.settle(); });
  ASSERT_TRUE(window->loaded());
  window->click("hubPay");
  ASSERT_TRUE(window->waitFor([&] { return paymentFieldShown(*window); }));
  window->click("paymentChip0");
  EXPECT_EQ(window->textOf("paymentAmount"), QStringLiteral("3.3"));
  window->click("paymentConfirm");
  const auto amounts = [&] { return f.harness.texts("SELECT amount FROM commerce_payments"); };
  ASSERT_TRUE(window->waitFor([&] { return !amounts().empty(); }));
  EXPECT_EQ(amounts(), std::vector<std::string>{"3.3"});
}

// A customer who paid exactly (3 x 1.10, then 3.3) owes nothing on the hub, its overview, the
// picker and the cart's banner: the balance is exactly 0, not the 4e-16 that binary fractions
// summed one after another leave.
TEST(SettledBalance, AnExactPaymentLeavesNoDebtAtTheCurrencysPrecision) {
  CustomersFixture f;
  f.setShops({makeShop("shop", "بقالة النور")});
  f.state().selectCustomer("shop");
  model::Order order = makeOrder("o", f.daysAgo(3), model::OrderStatus::delivered, 0);
  order.items = {model::OrderItem{"p", 3, 1.1, ""}};
  f.setOrders("shop", {order});
  f.setPayments("shop", {makePayment("p", f.daysAgo(1), 3.3)});
  EXPECT_EQ(f.state().balance("shop").value(), 0.0);

  auto window = hubWindow(&f.context, QStringLiteral("shop"), [&] { f.settle(); });
  ASSERT_TRUE(window->loaded());
  f.settle();
  EXPECT_EQ(window->textOf("hubDebtStatus").toStdString(), "لا مديونية");
  EXPECT_FALSE(window->find("hubPay")->isVisible());
  EXPECT_FALSE(window->find("overviewAgeing")->isVisible());

  ClientPickerModel picker;
  picker.setContext(&f.context);
  f.settle();
  bool listed = false;
  for (const auto& row : picker.rowList().rows()) {
    if (row.shopId != QStringLiteral("shop")) continue;
    listed = true;
    EXPECT_FALSE(row.inDebt);
    EXPECT_EQ(row.balanceText.toStdString(), "لا مديونية");
  }
  EXPECT_TRUE(listed);
  CartPaneModel pane;
  pane.setContext(&f.context);
  f.settle();
  EXPECT_FALSE(pane.showBanner());

  // One cent still owed is a debt.
  f.setPayments("shop", {makePayment("p", f.daysAgo(1), 3.29)});
  f.settle();
  EXPECT_EQ(window->textOf("hubDebtStatus").toStdString(), "مستحقّة عليه");
  EXPECT_TRUE(window->find("hubPay")->isVisible());
  EXPECT_TRUE(pane.showBanner());
}

TEST(CustomerHubScreen, CallsAndAsksForTheCountryCodeThroughTheDialog) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& app = fixture->app();
  auto opener = std::make_shared<platform::FakeUrlOpener>();
  fixture->context()->setUrlOpener(opener);
  app.selectCustomer("cus-0004");
  const auto shop = app.activeShop();
  ASSERT_TRUE(shop);
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Customers/CustomerHub.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())},
                               {"shopId", QStringLiteral("cus-0004")}};
  options.prepareEngine = [](QQmlEngine& engine) { prepareCustomersEngine(engine); };
  options.pump = [&] { fixture->pump(); };
  testing::ScreenWindow window(std::move(options));
  ASSERT_TRUE(window.loaded());
  QSignalSpy dismissed(window.root(), SIGNAL(dismissRequested()));

  if (!shop->phone.empty()) {
    window.click("hubCall");
    ASSERT_EQ(opener->opened.size(), 1u);
    EXPECT_EQ(opener->opened[0], telephoneLink(shop->phone));
  }
  // A local number under a Palestinian tenant: the country code is asked first.
  model::TenantSettings tenant = app.tenant.get();
  tenant.localeIdentifier = "ar_PS";
  app.tenant.set(tenant);
  auto local = *shop;
  local.phone = "059 123 4567";
  auto shops = model::catalogShops();
  for (auto& each : shops) {
    if (each.id == local.id) each = local;
  }
  model::setCatalogShops(shops);
  app.activeTab.set(local.id);  // the hub redraws with the state
  opener->opened.clear();
  window.click("hubWhatsApp");
  EXPECT_TRUE(window.waitFor([&] { return window.find("countryCode970")->isVisible(); }));
  // The question is the kit's dialog, under its title.
  EXPECT_EQ(window.textOf("confirmTitle").toStdString(), "اختر رمز الدولة للرقم");
  EXPECT_TRUE(opener->opened.empty());
  window.click("countryCode970");
  EXPECT_EQ(opener->opened, std::vector<std::string>{"https://wa.me/970591234567?text="});
  // The dialog fades out.
  EXPECT_TRUE(window.waitFor([&] { return !window.find("countryCode970")->isVisible(); }));

  ASSERT_TRUE(window.click("hubTab_activity"));
  EXPECT_TRUE(window.find("customerActivity")->isVisible());
  ASSERT_TRUE(window.click("hubTab_overview"));
  EXPECT_TRUE(window.find("overviewContactCard")->isVisible());
  window.click("hubEdit");
  EXPECT_TRUE(window.waitFor([&] {
    auto* editor = window.find("customerEditor", false);
    return editor && editor->isVisible();
  }));
  window.click("customerEditorBack");
  EXPECT_TRUE(window.find("hubSell")->isVisible());
  window.click("hubSell");
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
