// The customer hub inside the real shell, as the rep reaches it from the customer strip: the
// cheque photo taken with the camera the app gives the screens, the order editor of the activity
// feed over the whole hub, a double tap on a draft's confirm button, and the questions the app
// asks over the hub and whatever else the rep has open.
#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "devserver/dev_server.h"
#include "model/cash_rounding.h"
#include "model/tenant_settings.h"
#include "platform/image_picker.h"
#include "platform/qt/camera/testing/image_camera_backend.h"
#include "state/app_state.h"
#include "ui/customers/activity_feed_model.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/customers_texts.h"
#include "ui/customers/payment_modal_model.h"
#include "ui/shell/testing/shell_window.h"

namespace dz::ui {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::qtcam::testing::ImageCameraBackend;
using testing::ScreenFixture;
using testing::ScreenWindow;

constexpr const char* kShop = "cus-0003";  // a confirmed order and a draft in the seed

// The shell over the seeded fixture with `kShop` active, a camera the test feeds and a photo
// library the test answers, both given to the screens through the app's context.
struct HubInShell {
  explicit HubInShell(QSize size = {1024, 768}) : fixture(ScreenFixture::make("seeded")) {
    fixture->context()->setCamera(camera);
    fixture->context()->setImagePicker(library);
    app().selectCustomer(kShop);
    testing::ScreenOptions options;
    options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
    options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture->context())}};
    options.size = size;
    options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
    options.pump = [this] { fixture->pump(); };
    window = std::make_unique<ScreenWindow>(std::move(options));
  }
  state::AppState& app() { return fixture->app(); }

  // Shown, and wholly inside the window.
  bool shown(const QString& name) {
    QQuickItem* item = window->find(name, false);
    if (item == nullptr || !item->isVisible()) return false;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(QPointF(0, 0), QSizeF(window->window().size())).contains(rect);
  }
  // Covers the whole window (a cover that has risen).
  bool fillsWindow(const QString& name) {
    QQuickItem* item = window->find(name, false);
    return item != nullptr && item->isVisible() &&
           window->geometryOf(name) == QRectF(QPointF(0, 0), QSizeF(window->window().size()));
  }
  // The rep opens the customer's hub from the strip.
  bool openHub() {
    if (!window->waitFor([&] { return shown(QStringLiteral("stripCustomer")); })) return false;
    window->click(QStringLiteral("stripCustomer"));
    return window->waitFor([&] { return fillsWindow(QStringLiteral("customerHub")); });
  }
  // The activity tab, with the entry of `orderId` expanded; its objectName.
  QString expandOrder(const std::string& orderId) {
    window->click(QStringLiteral("hubTab_activity"));
    if (!window->waitFor([&] { return window->root()->findChild<ActivityFeedModel*>() != nullptr; })) {
      return {};
    }
    auto* feed = window->root()->findChild<ActivityFeedModel*>();
    int index = -1;
    const auto& rows = feed->entryList().rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].value(QStringLiteral("rawId")).toString().toStdString() == orderId) {
        index = static_cast<int>(i);
      }
    }
    EXPECT_GE(index, 0) << orderId;
    const QString entry = QStringLiteral("orderEntry_%1").arg(index);
    window->reveal(entry + QStringLiteral("_summary"));
    window->click(entry + QStringLiteral("_summary"));
    return entry;
  }
  std::string orderOfStatus(model::OrderStatus status) {
    for (const auto& order : app().activeShopOrders()) {
      if (order.status == status) return order.id;
    }
    return {};
  }
  model::OrderStatus statusOf(const std::string& id) {
    for (const auto& order : app().activeShopOrders()) {
      if (order.id == id) return order.status;
    }
    return model::OrderStatus::cancelled;
  }
  bool toasted(const char* text) {
    for (const auto& toast : app().toasts.get()) {
      if (toast.msg == text) return true;
    }
    return false;
  }
  // Pumps for `time` whatever happens.
  void idle(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    while (std::chrono::steady_clock::now() < end) {
      window->pump();
      std::this_thread::sleep_for(5ms);
    }
  }

  std::unique_ptr<ScreenFixture> fixture;
  std::shared_ptr<ImageCameraBackend> camera = std::make_shared<ImageCameraBackend>();
  std::shared_ptr<platform::FakeImagePicker> library = std::make_shared<platform::FakeImagePicker>();
  std::unique_ptr<ScreenWindow> window;
};

QImage filled(QSize size, QColor colour) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The hub's payment modal as a cheque of 50, up to its photo placeholder.
void startCheque(HubInShell& rig) {
  auto& window = *rig.window;
  window.click(QStringLiteral("hubPay"));
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(QStringLiteral("paymentAmount")); }));
  window.typeIntoField(QStringLiteral("paymentAmount"), QStringLiteral("٥٠"));
  ASSERT_TRUE(window.click(QStringLiteral("paymentMethod2")));
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(QStringLiteral("chequeCapture")); }));
  EXPECT_FALSE(window.find(QStringLiteral("paymentConfirm"))->isEnabled());
}

// The hub in the shell, a cheque of 50 started, and "التقاط صورة الشيك" tapped: the full-screen
// picture taker runs the app's camera.
void openChequeCamera(HubInShell& rig) {
  auto& window = *rig.window;
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  ASSERT_TRUE(rig.openHub());
  ASSERT_NO_FATAL_FAILURE(startCheque(rig));
  window.click(QStringLiteral("chequeCapture"));
  ASSERT_TRUE(window.waitFor([&] { return rig.camera->runningSources() == 1; }));
  ASSERT_TRUE(window.waitFor([&] { return rig.fillsWindow(QStringLiteral("imageCaptureView")); }));
}

// "التقاط صورة الشيك" opens the full-screen picture taker on the app's camera; the shutter takes
// the latest frame as the cheque photo, a cancelled retake keeps it, and the payment is saved
// with it.
TEST(ChequeCamera, TheShutterTakesTheChequePhotoOverTheWholeScreenAndThePaymentKeepsIt) {
  HubInShell rig({1024, 768});
  auto& window = *rig.window;
  ASSERT_NO_FATAL_FAILURE(openChequeCamera(rig));
  EXPECT_EQ(rig.library->pendingCount(), 0u);
  EXPECT_FALSE(window.find(QStringLiteral("cameraShutter"))->isEnabled());  // no frame yet
  rig.camera->feed(filled({800, 600}, Qt::red));
  rig.camera->feed(filled({1200, 600}, QColor(20, 60, 200)));
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("cameraShutter"))->isEnabled(); }));
  window.click(QStringLiteral("cameraShutter"));
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(QStringLiteral("chequeCard")); }));
  EXPECT_EQ(rig.camera->runningSources(), 0);
  EXPECT_TRUE(window.waitFor([&] { return !rig.shown(QStringLiteral("imageCaptureView")); }));
  EXPECT_TRUE(window.find(QStringLiteral("paymentConfirm"))->isEnabled());

  // A retake the rep closes keeps the photo.
  auto* payment = window.root()->findChild<PaymentModalModel*>();
  ASSERT_NE(payment, nullptr);
  const QString thumbnail = payment->chequeThumbnail();
  window.click(QStringLiteral("chequeRetake"));
  ASSERT_TRUE(window.waitFor([&] { return rig.fillsWindow(QStringLiteral("imageCaptureView")); }));
  window.click(QStringLiteral("cameraClose"));
  ASSERT_TRUE(window.waitFor([&] {
    return !rig.shown(QStringLiteral("imageCaptureView")) && rig.camera->runningSources() == 0;
  }));
  EXPECT_EQ(payment->chequeThumbnail(), thumbnail);
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(QStringLiteral("paymentConfirm")); }));

  const auto before = rig.app().activeShopPayments().size();
  window.click(QStringLiteral("paymentConfirm"));
  std::string paymentId;
  ASSERT_TRUE(window.waitFor([&] {
    const auto payments = rig.app().activeShopPayments();
    if (payments.size() <= before) return false;
    for (const auto& p : payments) {
      if (p.amount == 50 && p.method == customers_texts::kMethodCheque) paymentId = p.id;
    }
    return !paymentId.empty();
  }));
  // The photo waits in its file until the platform took it; the upload deletes the file, so
  // it is read from whichever holds it.
  const fs::path waiting = rig.app().chequesDirectory() / (paymentId + ".jpg");
  QImage written;
  ASSERT_TRUE(window.waitFor([&] {
    if (written.load(QString::fromStdString(waiting.string()))) return true;
    const auto uploaded = rig.fixture->server()->data().picture("cheque", paymentId);
    return uploaded && written.loadFromData(QByteArray::fromStdString(*uploaded));
  }));
  EXPECT_EQ(written.size(), QSize(1200, 600));
  const QColor middle = written.pixelColor(600, 300);
  EXPECT_LT(middle.red(), 60);
  EXPECT_GT(middle.blue(), 160);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// A frame the shutter cannot make a picture is said on the taker, which stays open on the
// running camera; the next frame is taken.
TEST(ChequeCamera, AFrameThatCannotBeMadeAPictureIsSaidAndTheCameraStaysForAnotherTry) {
  HubInShell rig({1024, 768});
  auto& window = *rig.window;
  ASSERT_NO_FATAL_FAILURE(openChequeCamera(rig));
  EXPECT_FALSE(rig.shown(QStringLiteral("cameraFailure")));

  // A compressed frame whose bytes decode to nothing.
  rig.camera->feedFrame(QVideoFrame(QVideoFrameFormat(QSize(64, 48), QVideoFrameFormat::Format_Jpeg)));
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("cameraShutter"))->isEnabled(); }));
  window.click(QStringLiteral("cameraShutter"));
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(QStringLiteral("cameraFailure")); }));
  EXPECT_EQ(window.textOf(QStringLiteral("cameraFailureText")).toStdString(),
            "تعذّر حفظ الصورة، حاول التقاط صورة أخرى");
  EXPECT_EQ(rig.camera->runningSources(), 1);
  EXPECT_TRUE(rig.fillsWindow(QStringLiteral("imageCaptureView")));
  EXPECT_FALSE(rig.shown(QStringLiteral("chequeCard")));

  rig.camera->feed(filled({640, 480}, Qt::darkGreen));
  window.click(QStringLiteral("cameraShutter"));
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(QStringLiteral("chequeCard")); }));
  EXPECT_EQ(rig.camera->runningSources(), 0);
}

// The order editor the feed's "تعديل" opens covers the whole hub: nothing of the hub beneath
// takes a tap while it is open, and the hub answers again once it has closed.
TEST(HubEditorCover, TheFeedsOrderEditorLiesOverTheWholeHubAndTheHubTakesNoTapBeneathIt) {
  HubInShell rig({1024, 768});
  auto& window = *rig.window;
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  ASSERT_TRUE(rig.openHub());
  auto* hub = window.root()->findChild<CustomerHubModel*>();
  ASSERT_NE(hub, nullptr);
  ASSERT_TRUE(rig.shown(QStringLiteral("hubPay")));
  const QPointF payAt = window.geometryOf(QStringLiteral("hubPay")).center();

  const std::string confirmed = rig.orderOfStatus(model::OrderStatus::confirmed);
  ASSERT_FALSE(confirmed.empty());
  const QString entry = rig.expandOrder(confirmed);
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(entry + QStringLiteral("_edit")); }));
  window.click(entry + QStringLiteral("_edit"));
  ASSERT_TRUE(window.waitFor([&] { return rig.fillsWindow(QStringLiteral("editOrderScreen")); }));

  // A tap where "دفعة" lies reaches the editor, not the hub.
  window.click(window.window().contentItem(), payAt);
  rig.idle(300ms);
  EXPECT_FALSE(hub->payOpen());
  EXPECT_FALSE(window.find(QStringLiteral("hubPayment"))->property("isPresented").toBool());
  EXPECT_TRUE(testing::shellModel(window)->customerHubOpen());
  EXPECT_TRUE(rig.fillsWindow(QStringLiteral("editOrderScreen")));

  // Closed, the hub is there again and answers.
  window.click(QStringLiteral("editOrderClose"));
  ASSERT_TRUE(window.waitFor([&] { return !rig.shown(QStringLiteral("editOrderScreen")); }));
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(QStringLiteral("hubPay")); }));
  window.click(QStringLiteral("hubPay"));
  EXPECT_TRUE(hub->payOpen());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// A double tap on a draft's "تأكيد" confirms it once: the second tap, landing on "توصيل" that
// has just taken the confirm button's place, records no delivery. A tap on "توصيل" made for it
// then delivers.
TEST(FeedDraftDoubleTap, TheSecondTapOfADoubleTapOnConfirmDoesNotDeliver) {
  HubInShell rig({1024, 768});
  auto& window = *rig.window;
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  ASSERT_TRUE(rig.openHub());
  const std::string draft = rig.orderOfStatus(model::OrderStatus::pending);
  ASSERT_FALSE(draft.empty());
  const QString entry = rig.expandOrder(draft);
  const QString confirm = entry + QStringLiteral("_confirm");
  const QString deliver = entry + QStringLiteral("_deliver");
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(confirm); }));
  const QPointF tapAt = window.geometryOf(confirm).center();
  // The feed measures its settle window on a clock held still from the first tap to the second:
  // the two taps are one double tap however long a loaded machine takes between them.
  auto* feed = window.root()->findChild<ActivityFeedModel*>();
  ASSERT_NE(feed, nullptr);
  auto clock = std::make_shared<std::chrono::steady_clock::time_point>(
      std::chrono::steady_clock::now());
  feed->setSettleClock([clock] { return *clock; });

  window.click(window.window().contentItem(), tapAt);
  // The confirmed order offers "توصيل" where "تأكيد" was; the second tap lands on it once it
  // stands there (the entry's row is laid out again as its buttons change).
  ASSERT_TRUE(window.waitFor(
      [&] {
        return rig.shown(deliver) && !rig.shown(confirm) &&
               window.geometryOf(deliver).contains(tapAt);
      }));
  window.click(window.window().contentItem(), tapAt);
  rig.idle(ActivityFeedModel::kActionsSettle + 300ms);
  EXPECT_EQ(rig.statusOf(draft), model::OrderStatus::confirmed);
  EXPECT_TRUE(rig.toasted("تم تأكيد الطلب"));

  // Past the settle window, a tap made for "توصيل" delivers.
  *clock += ActivityFeedModel::kActionsSettle + 1ms;
  window.click(deliver);
  EXPECT_TRUE(window.waitFor(
      [&] { return rig.statusOf(draft) == model::OrderStatus::delivered; }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// A confirmation the app refuses (no stock source for a line of a van draft, the store's write
// failing) changes nothing the feed shows: "تأكيد" takes the rep's next tap at once, and once the
// cause is gone that tap confirms the draft. The feed's clock is held still, so no hold can run
// out on its own while the test waits.
TEST(FeedRefusedConfirm, ConfirmTakesTheNextTapAsSoonAsTheRefusalIsTold) {
  HubInShell rig({1024, 768});
  auto& window = *rig.window;
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  ASSERT_TRUE(rig.openHub());
  auto& db = rig.fixture->harness();
  const std::string draft = rig.orderOfStatus(model::OrderStatus::pending);
  ASSERT_FALSE(draft.empty());
  // The seed's draft is a van draft whose line's source is recorded, and nothing else tells
  // one: taking the record away leaves the planner without a source.
  const std::string where = " WHERE order_id = '" + draft + "'";
  ASSERT_EQ(db.texts("SELECT fulfillment_mode || ' ' || ifnull(loaded_location_id, '-') "
                     "FROM commerce_orders WHERE id = '" + draft + "'"),
            std::vector<std::string>{"van -"});
  ASSERT_EQ(db.texts("SELECT count(*) FROM commerce_inventory_movements WHERE ref_id = '" +
                     draft + "'"),
            std::vector<std::string>{"0"});
  const auto sources = db.texts("SELECT count(*) FROM order_line_sources" + where);
  ASSERT_NE(sources, std::vector<std::string>{"0"});

  const struct {
    const char* name;
    std::vector<std::string> refuse;
    std::vector<std::string> allow;
    const char* told;
  } refusals[] = {
      {"no stock source",
       {"CREATE TABLE kept_sources AS SELECT * FROM order_line_sources" + where,
        "DELETE FROM order_line_sources" + where},
       {"INSERT INTO order_line_sources SELECT * FROM kept_sources", "DROP TABLE kept_sources"},
       "حدّد موقع المصدر للمخزون"},
      {"the store's write fails",
       {"CREATE TRIGGER refuse_confirm BEFORE UPDATE ON commerce_orders "
        "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END"},
       {"DROP TRIGGER refuse_confirm"},
       "تعذّر تأكيد الطلب"},
  };
  const QString entry = rig.expandOrder(draft);
  const QString confirm = entry + QStringLiteral("_confirm");
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(confirm); }));
  auto* feed = window.root()->findChild<ActivityFeedModel*>();
  ASSERT_NE(feed, nullptr);
  auto clock = std::make_shared<std::chrono::steady_clock::time_point>(
      std::chrono::steady_clock::now());
  feed->setSettleClock([clock] { return *clock; });

  for (const auto& refusal : refusals) {
    SCOPED_TRACE(refusal.name);
    for (const auto& sql : refusal.refuse) db.exec(sql);
    // Two refused tries in a row: each is told, and the draft stays a draft.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      rig.app().toasts.set({});
      ASSERT_TRUE(rig.shown(confirm));
      window.click(confirm);
      EXPECT_TRUE(window.waitFor([&] { return rig.toasted(refusal.told); }))
          << "try " << attempt << " was not made";
      EXPECT_EQ(rig.statusOf(draft), model::OrderStatus::pending);
    }
    for (const auto& sql : refusal.allow) db.exec(sql);
  }
  EXPECT_EQ(db.texts("SELECT count(*) FROM order_line_sources" + where), sources);

  // The cause gone, the next tap confirms.
  rig.app().toasts.set({});
  window.click(confirm);
  EXPECT_TRUE(window.waitFor(
      [&] { return rig.statusOf(draft) == model::OrderStatus::confirmed; }));
  EXPECT_TRUE(window.waitFor([&] { return rig.toasted("تم تأكيد الطلب"); }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// ---- Questions over whatever the rep has open

// The item of each shown question: its card, once the dialog has come up whole.
QQuickItem* questionCard(ScreenWindow& window, const QString& dialog) {
  QQuickItem* card = testing::inside(window, dialog, QStringLiteral("confirmCard"));
  QQuickItem* root = window.find(dialog, false);
  return card != nullptr && card->isVisible() && root != nullptr && root->opacity() == 1 ? card
                                                                                         : nullptr;
}

// What the rep sees of the question `dialog` while what `open` names is open: its card and its
// buttons are painted after everything the open items hold, and the window shows the action
// button's own fill where it stands. (The callers tap its buttons through the window: a tap
// reaches them only when nothing lies over them.)
void expectQuestionOnTop(ScreenWindow& window, const QString& dialog,
                         const std::vector<QString>& open) {
  SCOPED_TRACE(dialog.toStdString());
  QQuickItem* card = nullptr;
  ASSERT_TRUE(window.waitFor([&] { return (card = questionCard(window, dialog)) != nullptr; }));
  std::vector<QQuickItem*> painted;
  testing::paintOrder(window.window().contentItem(), painted);
  const auto cardAt = std::find(painted.begin(), painted.end(), card);
  for (const QString& name : open) {
    QQuickItem* under = window.find(name, false);
    ASSERT_NE(under, nullptr) << name.toStdString();
    ASSERT_TRUE(under->isVisible()) << name.toStdString() << " is no longer open";
    // Nothing it holds comes after the card.
    for (auto item = cardAt; item != painted.end(); ++item) {
      ASSERT_FALSE(*item == under || under->isAncestorOf(*item))
          << name.toStdString() << " paints " << (*item)->metaObject()->className() << " "
          << (*item)->objectName().toStdString() << " over the question";
    }
  }
  QQuickItem* action = testing::inside(window, dialog, QStringLiteral("confirmAction"));
  ASSERT_NE(action, nullptr);
  auto* fill = action->property("background").value<QQuickItem*>();
  ASSERT_NE(fill, nullptr);
  const QRectF box = action->mapRectToScene(QRectF(0, 0, action->width(), action->height()));
  // Beside the title's middle, clear of its letters and of the rounded corners.
  const QPoint spot(int(box.left() + 10), int(box.center().y()));
  const QImage seen = window.grab();
  const qreal ratio = seen.devicePixelRatio();
  const QColor drawn = seen.pixelColor(int(spot.x() * ratio), int(spot.y() * ratio));
  const QColor wanted = fill->property("color").value<QColor>();
  EXPECT_LE(std::abs(drawn.red() - wanted.red()) + std::abs(drawn.green() - wanted.green()) +
                std::abs(drawn.blue() - wanted.blue()),
            12)
      << "the window shows " << drawn.name().toStdString() << " where the question's button ("
      << wanted.name().toStdString() << ") stands";
}

// A confirmed order paid in full by one payment is edited from the hub's activity feed: the
// question "تعديل الدفعة المرتبطة؟" comes up over the hub as soon as the edit is saved; the rep
// sees it and taps it there, the payment follows the new total, and the hub is still open and
// answers afterwards.
TEST(QuestionAboveTheHub, TheEditsPaymentQuestionShowsOverTheHubAndIsAnsweredThere) {
  HubInShell rig({1180, 820});
  auto& window = *rig.window;
  auto& s = rig.app();
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  const std::string orderId = rig.orderOfStatus(model::OrderStatus::confirmed);
  ASSERT_FALSE(orderId.empty());
  model::Order order;
  for (const auto& o : s.activeShopOrders()) {
    if (o.id == orderId) order = o;
  }
  ASSERT_FALSE(order.items.empty());
  rig.fixture->harness().run(s.recordPayment("pay-in-full", kShop, order.total().value(), "نقدًا",
                                             "", orderId, std::nullopt));
  ASSERT_TRUE(window.waitFor([&] {
    const auto paid = s.latestPaymentForOrder(orderId, kShop);
    return paid && paid->id == "pay-in-full";
  }));

  // The toasts of the fixture's own sales gone, only the edit's own stand at the bottom.
  s.toasts.set({});
  ASSERT_TRUE(rig.openHub());
  const QString entry = rig.expandOrder(orderId);
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(entry + QStringLiteral("_edit")); }));
  window.click(entry + QStringLiteral("_edit"));
  ASSERT_TRUE(window.waitFor([&] { return rig.fillsWindow(QStringLiteral("editOrderScreen")); }));
  // One more of the order's first line, and the edit saved.
  const QString stepper =
      QStringLiteral("lineStepper_") + QString::fromStdString(order.items.front().productId);
  ASSERT_TRUE(window.waitFor([&] { return rig.shown(stepper); }));
  QQuickItem* plus = testing::inside(window, stepper, QStringLiteral("stepperPlus"));
  ASSERT_NE(plus, nullptr);
  window.click(plus);
  QQuickItem* save = window.find(QStringLiteral("confirmOrderButton"));
  ASSERT_TRUE(window.waitFor([&] { return save->isEnabled(); }));
  window.reveal(QStringLiteral("confirmOrderButton"));
  window.click(save);

  ASSERT_TRUE(window.waitFor([&] { return s.pendingPaymentAdjust.get().has_value(); }));
  const double newTotal = s.pendingPaymentAdjust.get()->newTotal;
  EXPECT_GT(newTotal, order.total());
  ASSERT_NO_FATAL_FAILURE(expectQuestionOnTop(window, QStringLiteral("paymentAdjustDialog"),
                                              {QStringLiteral("customerHubCover")}));
  EXPECT_TRUE(rig.fillsWindow(QStringLiteral("customerHub")));

  // The rep answers it where it stands.
  window.click(testing::inside(window, QStringLiteral("paymentAdjustDialog"),
                               QStringLiteral("confirmAction")));
  const auto& tenant = model::TenantSettings::current();
  const double adjusted = model::roundToIncrement(model::roundingModeSetting(tenant.roundingMode),
                                                  newTotal, tenant.roundingIncrement);
  ASSERT_TRUE(window.waitFor([&] {
    const auto paid = s.latestPaymentForOrder(orderId, kShop);
    return paid && paid->amount && std::abs(*paid->amount - adjusted) < 1e-9;
  }));
  EXPECT_FALSE(s.pendingPaymentAdjust.get().has_value());
  ASSERT_TRUE(window.waitFor(
      [&] { return !testing::shows(window, QStringLiteral("paymentAdjustDialog")); }));

  // The hub stayed open under it, and takes the rep's next taps.
  EXPECT_TRUE(testing::shellModel(window)->customerHubOpen());
  EXPECT_TRUE(rig.fillsWindow(QStringLiteral("customerHub")));
  auto* hub = window.root()->findChild<CustomerHubModel*>();
  ASSERT_NE(hub, nullptr);
  ASSERT_EQ(hub->tab(), QStringLiteral("activity"));
  window.click(QStringLiteral("hubTab_overview"));
  EXPECT_EQ(hub->tab(), QStringLiteral("overview"));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// Either question the app asks comes up over whatever the rep has open when it is asked: the
// hub, the feed's order editor over the hub (a cover a screen raises over the whole shell), and
// the settings console; "تجاهل" puts it away and leaves all of it open.
TEST(QuestionAboveTheHub, EitherQuestionShowsOverEachCoverOpenWhenItIsAsked) {
  for (const QSize size : {QSize(1180, 820), QSize(390, 844)}) {
    SCOPED_TRACE(size.width());
    HubInShell rig(size);
    auto& window = *rig.window;
    auto& s = rig.app();
    ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
    MainShellModel* shell = testing::shellModel(window);
    ASSERT_NE(shell, nullptr);
    const std::string orderId = rig.orderOfStatus(model::OrderStatus::confirmed);
    ASSERT_FALSE(orderId.empty());
    model::Order order;
    for (const auto& o : s.activeShopOrders()) {
      if (o.id == orderId) order = o;
    }
    model::Payment payment;
    payment.id = "pay-question";
    payment.orderId = orderId;
    payment.amount = order.total();
    s.toasts.set({});  // the fixture's own, which would stand over the question

    const auto askEach = [&](const std::vector<QString>& open) {
      const struct {
        QString dialog;
        std::function<void()> ask;
        std::function<bool()> asked;
      } questions[] = {
          {QStringLiteral("forgivenessDialog"),
           [&] {
             s.pendingForgiveness.set(
                 state::AppState::ForgivenessPrompt{model::randomUuid(), order, kShop, 2.5});
           },
           [&] { return s.pendingForgiveness.get().has_value(); }},
          {QStringLiteral("paymentAdjustDialog"),
           [&] {
             s.pendingPaymentAdjust.set(state::AppState::PaymentAdjustPrompt{
                 model::randomUuid(), payment, kShop, order.total().value() + 10});
           },
           [&] { return s.pendingPaymentAdjust.get().has_value(); }},
      };
      for (const auto& question : questions) {
        question.ask();
        ASSERT_NO_FATAL_FAILURE(expectQuestionOnTop(window, question.dialog, open));
        window.click(testing::inside(window, question.dialog, QStringLiteral("confirmCancel")));
        EXPECT_FALSE(question.asked());
        ASSERT_TRUE(window.waitFor([&] { return !testing::shows(window, question.dialog); }));
        for (const QString& name : open) {
          EXPECT_TRUE(rig.fillsWindow(name)) << name.toStdString() << " closed with the question";
        }
      }
    };

    // The phone opens the hub from the header's customer chip, the wide window from the strip.
    const bool wide = size.width() >= 800;
    if (wide) {
      ASSERT_TRUE(rig.openHub());
    } else {
      ASSERT_TRUE(window.waitFor([&] { return rig.shown(QStringLiteral("customerChip")); }));
      window.click(QStringLiteral("customerChip"));
      ASSERT_TRUE(window.waitFor([&] { return rig.fillsWindow(QStringLiteral("customerHub")); }));
    }
    std::vector<QString> open{QStringLiteral("customerHub")};
    ASSERT_NO_FATAL_FAILURE(askEach(open));

    // The feed's order editor, from the wide hub's activity tab.
    if (wide) {
      const QString entry = rig.expandOrder(orderId);
      ASSERT_TRUE(window.waitFor([&] { return rig.shown(entry + QStringLiteral("_edit")); }));
      window.click(entry + QStringLiteral("_edit"));
      ASSERT_TRUE(
          window.waitFor([&] { return rig.fillsWindow(QStringLiteral("editOrderScreen")); }));
      open.push_back(QStringLiteral("editOrderScreen"));
      ASSERT_NO_FATAL_FAILURE(askEach(open));
      window.click(QStringLiteral("editOrderClose"));
      ASSERT_TRUE(window.waitFor([&] { return !rig.shown(QStringLiteral("editOrderScreen")); }));
    }

    // The hub closed, the settings console opened in its place.
    shell->setCustomerHubOpen(false);
    ASSERT_TRUE(window.waitFor([&] { return !rig.shown(QStringLiteral("customerHub")); }));
    shell->setSettingsConsoleOpen(true);
    ASSERT_TRUE(window.waitFor([&] { return rig.fillsWindow(QStringLiteral("settingsConsole")); }));
    ASSERT_NO_FATAL_FAILURE(askEach({QStringLiteral("settingsConsole")}));
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

}  // namespace
}  // namespace dz::ui
