// The product editor's frame over a real app state: the form's blocking messages in their order,
// the price reading (no negative, exponent, hexadecimal or non-finite price is ever saved), the
// dirty check and the discard dialog, save and delete down to the product row and its upload,
// and the real editor driven offscreen: a new product with a photo from a file, saved, in the
// catalogue, its photo uploaded to the development server.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <filesystem>

#include "devserver/dev_server.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "ui/catalog/catalog_resources.h"
#include "ui/catalog/product_editor_logic.h"
#include "ui/catalog/product_editor_model.h"
#include "ui/catalog/testing/editor_test_support.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

namespace fs = std::filesystem;
using testing::ScreenFixture;

// The tests compare against the exact wording shown to the user, so a change to any of these four
// messages in the form logic has to be repeated here. They are UTF-8 bytes: compared as they stand
// with productFormMessage, and through QString::fromUtf8 with the model and the window.
const char* kNoName = "أدخل اسم المنتج";
const char* kBadPrice = "أدخل سعرًا صحيحًا";
const char* kNegative = "لا يمكن أن يكون السعر سالبًا";
const char* kNoLocation = "بانتظار مزامنة مواقع المخزون";

// Calls the form logic's free functions directly, with no app state or window, so a failure here
// points at the reading or ordering rules and not at the model.
TEST(ProductEditor, ValidationChecksInOrderAndReadsOnlyPlainFiniteDecimals) {
  struct Case {
    const char* name;
    const char* price;
    bool location;
    const char* message;  // nullptr: saves
  };
  // Rows with several faults fix the order of the checks. A blank name with "-3" and no location
  // has three faults and reports the name; "abc" without a location reports the price; "-3"
  // without a location reports the negative price. The location message appears once name and
  // price both pass, as with "12". The notations refused next are ones a C-style number parser
  // would accept, and "1e999" would overflow a double. Zero is a valid price.
  const Case cases[] = {
      {"", "", true, kNoName},
      {" \t", "-3", false, kNoName},
      {"شاي", "", true, kBadPrice},
      {"شاي", "abc", false, kBadPrice},
      {"شاي", "-3", false, kNegative},
      {"شاي", "-0.5", true, kNegative},
      {"شاي", "1e3", true, kBadPrice},
      {"شاي", "0x10", true, kBadPrice},
      {"شاي", "inf", true, kBadPrice},
      {"شاي", "nan", true, kBadPrice},
      {"شاي", "1e999", true, kBadPrice},
      {"شاي", "12", false, kNoLocation},
      {"شاي", "0", true, nullptr},
      {"شاي", "١٢٫٥", true, nullptr},
      {"شاي", " 1,234.5 ", true, nullptr},
  };
  for (const auto& c : cases) {
    const auto message = productFormMessage(c.name, c.price, c.location);
    if (c.message) {
      // The "(none)" fallback turns a missing message into a readable mismatch instead of reading
      // an empty optional.
      EXPECT_EQ(message.value_or("(none)"), c.message) << c.name << " / " << c.price;
    } else {
      EXPECT_FALSE(message) << c.price << ": " << message.value_or("");
    }
  }
  // Arabic-Indic digits with the Arabic decimal separator read as the same number as "12.5". Both
  // expected values are exact in binary, so plain equality is enough.
  EXPECT_EQ(readPriceText("١٢٫٥"), 12.5);
  EXPECT_EQ(readPriceText("1,234.5"), 1234.5);
  EXPECT_FALSE(readPriceText("1e2"));
  EXPECT_FALSE(readPriceText("-inf"));
  // A price of zero opens as an empty field, although a typed "0" is accepted above. Other prices
  // open with grouping commas and no padded zero: 1234.5 gives "1,234.5", which readPriceText
  // reads back to the same number.
  EXPECT_EQ(initialPriceText(0, 2), "");
  EXPECT_EQ(initialPriceText(1234.5, 2), "1,234.5");
}

// Drives the model directly, without QML, over a seeded app state that is built afresh for each
// test.
class ProductEditorState : public ::testing::Test {
 protected:
  ProductEditorState() { editor.setContext(fixture->context()); }
  state::AppState& app() { return fixture->app(); }
  state::testing::AppHarness& harness() { return fixture->harness(); }
  // Saving and deleting finish while the harness runs, so results may be checked only after this
  // returns true. It is true at once when neither is under way, so it must follow the call that
  // starts the work.
  bool settle() {
    return harness().waitUntil([&] { return !editor.saving() && !editor.deleting(); });
  }
  // A change may still be waiting in the local queue or may already have been sent, depending on
  // timing, so either place counts. This looks once and does not wait; call it after settle().
  bool reachedUpload(const std::string& id) {
    const auto queued = harness().texts(
        "SELECT count(*) FROM ks_crud WHERE json_extract(data, '$.id') = '" + id + "'");
    if (!queued.empty() && queued.front() != "0") return true;
    for (const auto& request : fixture->server()->recorder().all()) {
      if (request.body.find(id) != std::string::npos) return true;
    }
    return false;
  }

  // Declared before the editor on purpose: members are built in order and destroyed in reverse, so
  // the context handed to the editor in the constructor exists first and outlives it.
  std::unique_ptr<ScreenFixture> fixture = ScreenFixture::make("seeded");
  ProductEditorModel editor;
};

TEST_F(ProductEditorState, ANewProductWalksTheMessagesAndIsStoredTrimmedWithItsAbbreviation) {
  QSignalSpy dismissed(&editor, &ProductEditorModel::dismissRequested);
  editor.edit(store::SyncedProduct::newDraft(), true);
  // The draft has its id before anything is stored. It is kept here because every later query
  // looks the row up by it.
  const std::string id = editor.product().id;
  EXPECT_EQ(editor.title(), QString::fromUtf8("منتج جديد"));
  EXPECT_EQ(editor.priceText(), QString());
  EXPECT_EQ(editor.validationMessage(), QString::fromUtf8(kNoName));
  EXPECT_FALSE(editor.canSave());

  editor.setName(QString::fromUtf8("  شاي أخضر \n"));
  EXPECT_EQ(editor.validationMessage(), QString::fromUtf8(kBadPrice));
  editor.setPriceText(QStringLiteral("-3"));
  EXPECT_EQ(editor.validationMessage(), QString::fromUtf8(kNegative));
  // A negative price is a readable number, so it reaches the product even though the form refuses
  // it. Text that cannot be read, such as "1e2" below, leaves the product's price alone.
  EXPECT_EQ(editor.product().price, -3);
  // A refused form never saves, whoever asks.
  editor.save();
  EXPECT_FALSE(editor.saving());
  editor.setPriceText(QStringLiteral("1e2"));
  EXPECT_EQ(editor.validationMessage(), QString::fromUtf8(kBadPrice));
  EXPECT_EQ(editor.product().price, -3);  // the last price that read
  editor.setPriceText(QString::fromUtf8("١٢٫٥"));
  EXPECT_TRUE(editor.validationMessage().isEmpty());
  // A real category is chosen first so that the empty key checked below proves entry 0 clears a
  // choice, and does not merely leave the draft's initial value.
  editor.chooseCategory(1);
  editor.chooseCategory(0);  // "بدون"
  EXPECT_EQ(editor.product().categoryKey, "");
  EXPECT_TRUE(editor.canSave());

  editor.save();
  // Checked before the harness runs again: save() raises the flag synchronously, which blocks a
  // second save and a cancel while the first is still working.
  EXPECT_TRUE(editor.saving());
  EXPECT_FALSE(editor.canSave());
  EXPECT_FALSE(editor.cancelEnabled());
  ASSERT_TRUE(settle());
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(testing::storedColumn(harness(), id, "name"), "شاي أخضر");
  // The abbreviation comes from the trimmed name, here its first two letters; the leading spaces
  // typed above do not end up in it.
  EXPECT_EQ(testing::storedColumn(harness(), id, "abbr"), "شا");
  // The price is kept in a table of its own, keyed by product id, and the Arabic digits typed
  // above arrive there as a plain number.
  EXPECT_EQ(harness().texts("SELECT price FROM commerce_product_prices WHERE product_id = '" +
                            id + "'"),
            std::vector<std::string>{"12.5"});
  EXPECT_TRUE(reachedUpload(id));
  const auto toasts = harness().toastTexts();
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), "تمت إضافة المنتج"), toasts.end());
  // The editor keeps the text as typed; only the stored row is tidied.
  EXPECT_EQ(editor.name(), QString::fromUtf8("  شاي أخضر \n"));
}

TEST_F(ProductEditorState, DirtyCheckDecidesWhetherCancelAsksAndTheDialogDiscards) {
  auto row = testing::productWithStock(app());
  ASSERT_FALSE(row.id.empty());
  // Changes this local copy alone, to give the editor a known starting price whose text contains a
  // grouping comma.
  row.price = 1234.5;
  QSignalSpy dismissed(&editor, &ProductEditorModel::dismissRequested);

  editor.edit(row, false);
  EXPECT_EQ(editor.title(), QString::fromUtf8("تعديل المنتج"));
  EXPECT_EQ(editor.priceText(), QStringLiteral("1,234.5"));
  EXPECT_FALSE(editor.hasUnsavedChanges());
  editor.setPriceText(QStringLiteral("99"));
  EXPECT_TRUE(editor.hasUnsavedChanges());
  // The text differs from the opening "1,234.5" but reads as the same number, so the form counts
  // as unchanged: the dirty check compares prices by value.
  editor.setPriceText(QStringLiteral("1234.5"));
  EXPECT_FALSE(editor.hasUnsavedChanges());
  editor.requestCancel();  // nothing changed: closes at once
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_FALSE(editor.confirmDiscard());

  editor.edit(row, false);
  // Names are compared as typed, so one trailing space is a change, even though saving would trim
  // it.
  editor.setName(QString::fromStdString(row.name + " "));
  EXPECT_TRUE(editor.hasUnsavedChanges());
  editor.requestCancel();
  EXPECT_TRUE(editor.confirmDiscard());
  // The spy's count runs on through the whole test: still 1 from the first cancel, because asking
  // to discard does not dismiss. It becomes 2 once discard() is called.
  EXPECT_EQ(dismissed.count(), 1);
  editor.closeDiscardDialog();  // "متابعة التعديل"
  EXPECT_FALSE(editor.confirmDiscard());
  EXPECT_EQ(dismissed.count(), 1);
  editor.requestCancel();
  editor.discard();  // "تجاهل"
  EXPECT_EQ(dismissed.count(), 2);

  // A picked photo alone is a change too.
  editor.edit(row, false);
  // Reopening the row cleared the earlier name edit, so the picture is the sole difference that
  // makes cancel ask.
  editor.setPickedImage(testing::pictureOf(20, 20));
  editor.requestCancel();
  EXPECT_TRUE(editor.confirmDiscard());
}

TEST_F(ProductEditorState, AnUnchangedExistingProductSavesItsPriceAndDeleteRemovesItsRows) {
  auto row = testing::productWithStock(app());
  ASSERT_FALSE(row.id.empty());
  QSignalSpy dismissed(&editor, &ProductEditorModel::dismissRequested);
  editor.edit(row, false);
  editor.setPriceText(QStringLiteral("7.25"));
  editor.setBrand(QStringLiteral("  Acme  "));
  editor.save();
  ASSERT_TRUE(settle());
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(testing::storedColumn(harness(), row.id, "brand"), "Acme");
  EXPECT_EQ(harness().texts("SELECT price FROM commerce_product_prices WHERE product_id = '" +
                            row.id + "'"),
            std::vector<std::string>{"7.25"});

  editor.edit(row, false);
  editor.setName(QString::fromUtf8("اسم مكتوب"));
  editor.requestDelete();
  EXPECT_TRUE(editor.confirmDelete());
  // The question names the product as currently typed in the form, not as stored; the new name has
  // not been saved at this point.
  EXPECT_EQ(editor.deleteMessage(),
            QString::fromUtf8("سيتم حذف اسم مكتوب وسعره ومخزونه نهائيًا"));
  editor.closeDeleteDialog();
  EXPECT_FALSE(editor.confirmDelete());
  EXPECT_TRUE(testing::productStored(harness(), row.id));

  editor.requestDelete();
  // requestDelete() merely opens the question; the deletion starts here, and like a save it raises
  // its flag at once and disables cancel.
  editor.confirmDeletion();
  EXPECT_TRUE(editor.deleting());
  EXPECT_FALSE(editor.cancelEnabled());
  ASSERT_TRUE(settle());
  EXPECT_EQ(dismissed.count(), 2);
  EXPECT_FALSE(testing::productStored(harness(), row.id));
  // The price row has to go with the product, or it would be left behind pointing at a missing id.
  EXPECT_EQ(harness().texts("SELECT count(*) FROM commerce_product_prices WHERE product_id = '" +
                            row.id + "'"),
            std::vector<std::string>{"0"});
  EXPECT_TRUE(reachedUpload(row.id));
}

TEST_F(ProductEditorState, AFailedSaveKeepsTheEditorOpenAndASecondSaveOfAStoredNewProductUpdates) {
  QSignalSpy dismissed(&editor, &ProductEditorModel::dismissRequested);
  editor.edit(store::SyncedProduct::newDraft(), true);
  const std::string id = editor.product().id;
  editor.setName(QString::fromUtf8("صابون"));
  editor.setPriceText(QStringLiteral("3"));
  // A picture without pixels cannot be encoded: the row is saved, the photo step fails.
  struct Empty : platform::Image {
    int width() const override { return 0; }
    int height() const override { return 0; }
    std::size_t byteCount() const override { return 0; }
  };
  editor.setPickedImage(std::make_shared<Empty>());
  editor.save();
  ASSERT_TRUE(settle());
  // The failed photo step leaves the editor usable: no dismissal, saving possible again and the
  // picked picture kept. The product row is nevertheless already stored, so the next save starts
  // from a half-finished one.
  EXPECT_EQ(dismissed.count(), 0);
  EXPECT_TRUE(editor.canSave());
  EXPECT_NE(editor.pickedImage(), nullptr);
  EXPECT_TRUE(testing::productStored(harness(), id));
  const auto toasts = harness().toastTexts();
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), "تعذّر حفظ الصورة، حاول التقاط صورة أخرى"),
            toasts.end());

  // Another photo and a second save: the stored row is updated, not added again.
  editor.setPickedImage(testing::pictureOf(40, 30));
  // The editor was opened for a new product and is not reopened, so it must itself notice that the
  // row now exists. The changed name shows that the second save really wrote to that row.
  editor.setName(QString::fromUtf8("صابون سائل"));
  editor.save();
  ASSERT_TRUE(settle());
  EXPECT_EQ(dismissed.count(), 1);
  EXPECT_EQ(testing::storedColumn(harness(), id, "name"), "صابون سائل");
}

TEST(ProductEditor, TheRealEditorCreatesAProductWithAPhotoFromAFileAndUploadsIt) {
  auto fixture = ScreenFixture::make("seeded");
  auto& app = fixture->app();
  QTemporaryDir dir;
  const fs::path photo = fs::path(dir.path().toStdString()) / "photo.png";
  testing::writePicture(photo, 900, 600);

  // Created after the fixture, so it is destroyed first; its pump callback refers to the fixture
  // and keeps the app state moving during every waitFor.
  testing::ScreenWindow window({
      .source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Catalog/ProductEditorView.qml")),
      .initialProperties = {{QStringLiteral("context"),
                             QVariant::fromValue<QObject*>(fixture->context())},
                            {QStringLiteral("isNew"), true}},
      .size = QSize(390, 844),
      .prepareEngine = [](QQmlEngine& engine) { prepareCatalogEngine(engine); },
      .pump = [&] { fixture->pump(); },
  });
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  QSignalSpy dismissed(window.root(), SIGNAL(dismissed()));
  // The view creates its own model, so the test fetches that instance from the root's property to
  // read state the window does not show.
  auto* editor = qobject_cast<ProductEditorModel*>(
      window.root()->property("model").value<QObject*>());
  ASSERT_NE(editor, nullptr);
  const std::string id = editor->product().id;

  EXPECT_EQ(window.textOf(QStringLiteral("productEditorTitle")), QString::fromUtf8("منتج جديد"));
  EXPECT_EQ(window.textOf(QStringLiteral("productEditorWarningText")), QString::fromUtf8(kNoName));
  EXPECT_EQ(window.textOf(QStringLiteral("productPhotoBadgeText")), QString::fromUtf8("إضافة"));
  // A new product has no stock to show and nothing to delete, so both parts exist in the view but
  // stay hidden.
  EXPECT_FALSE(window.find(QStringLiteral("productStockSection"))->isVisible());
  EXPECT_FALSE(window.find(QStringLiteral("productDelete"))->isVisible());
  EXPECT_FALSE(window.find(QStringLiteral("productEditorSave"))->isEnabled());

  window.typeIntoField(QStringLiteral("productName"), QString::fromUtf8("عصير مانجو"));
  window.typeIntoField(QStringLiteral("productPrice"), QStringLiteral("4.5"));
  EXPECT_FALSE(window.find(QStringLiteral("productEditorWarning"))->isVisible());

  window.click(QStringLiteral("productPhotoTile"));
  ASSERT_TRUE(window.waitFor([&] { return editor->showImageSourceMenu(); }));
  // The sheet has risen.
  ASSERT_TRUE(window.waitFor([&] {
    // The menu flag turns true before the sheet stops sliding. Waiting until the button's bottom
    // edge is inside the 844-high window ensures that the click lands on it.
    return window.geometryOf(QStringLiteral("productPhotoSource_files")).bottom() <= 844;
  }));
  window.click(QStringLiteral("productPhotoSource_files"));
  ASSERT_TRUE(window.waitFor([&] { return editor->fileDialog()->property("open").toBool(); }));
  // The rep chooses the file in the dialog.
  QMetaObject::invokeMethod(editor->fileDialog(), "choose",
                            Q_ARG(QUrl, QUrl::fromLocalFile(QString::fromStdString(photo.string()))));
  ASSERT_TRUE(window.waitFor([&] { return editor->tileContent() == QStringLiteral("picked"); }));
  EXPECT_EQ(window.textOf(QStringLiteral("productPhotoBadgeText")), QString::fromUtf8("تغيير"));

  ASSERT_TRUE(window.find(QStringLiteral("productEditorSave"))->isEnabled());
  window.click(QStringLiteral("productEditorSave"));
  ASSERT_TRUE(window.waitFor([&] { return dismissed.count() == 1; }));

  // In the catalogue.
  ASSERT_TRUE(window.waitFor([&] {
    for (const auto& product : model::catalogProducts()) {
      // The id settles the search: once it is found, the answer depends on the name alone, and a
      // mismatch makes the wait try again.
      if (product.productId == id) return product.name == "عصير مانجو";
    }
    return false;
  }));

  // The photo waits as the product's pending file until the server has the product, then goes.
  const auto pendingFile = app.productImagePending.fileURL(id);
  ASSERT_TRUE(pendingFile);
  const auto sent = [&] {
    return !fixture->server()->recorder().matching("/api/commerce/products/" + id + "/image").empty();
  };
  bool retried = false;
  ASSERT_TRUE(window.waitFor([&] {
    // Both conditions are needed: a recorded request may have been refused, and the pending file
    // disappearing does not by itself show that anything was sent.
    if (!fs::exists(*pendingFile) && sent()) return true;
    fixture->harness().advance(std::chrono::seconds(3));
    // Once the product row has gone up, a pending pass sends the photo the server refused
    // before it knew the product.
    const auto queued = fixture->harness().texts(
        "SELECT count(*) FROM ks_crud WHERE json_extract(data, '$.id') = '" + id + "'");
    // An empty queue means the product's own row has gone up. The flag limits the test to one
    // explicit retry, after which the loop just keeps stepping time forward until the photo is
    // through.
    if (!retried && !queued.empty() && queued.front() == "0") {
      retried = true;
      app.retryPendingProductImages();
    }
    return false;
  }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
