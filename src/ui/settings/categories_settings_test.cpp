// Categories: what the page shows per load state, the product counts, the swatches and their
// ring, the name rules, and the editor's save and delete against a real app state with the
// development server's seed (a category in use is refused; a new one is saved and listed).
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <algorithm>

#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/settings/categories_settings_model.h"
#include "ui/settings/testing/settings_test_support.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

using SyncLoad = state::AppState::SyncLoad;
using state::testing::AppHarness;
using testing::q;
using testing::ScreenFixture;

// The load state outranks the listing: loading and failed are each checked with categories listed
// and keep their own view. For loaded the flag decides, giving empty for false and list for true.
TEST(CategoriesSettings, TheLoadStateDecidesWhatThePageShows) {
  struct Case {
    SyncLoad load;
    bool listed;
    CategoriesView view;
  };
  for (const Case& c : {Case{SyncLoad::loading, true, CategoriesView::loading},
                        Case{SyncLoad::loading, false, CategoriesView::loading},
                        Case{SyncLoad::failed, true, CategoriesView::failed},
                        Case{SyncLoad::loaded, false, CategoriesView::empty},
                        Case{SyncLoad::loaded, true, CategoriesView::list}}) {
    EXPECT_EQ(chooseCategoriesView(c.load, c.listed), c.view) << toString(c.view);
  }
}

TEST(CategoriesSettings, RowsCountTheirProductsAndNameEmptyOnesWithADash) {
  AppHarness harness;
  auto& app = harness.state();
  std::vector<store::SyncedProduct> products(4);
  products[0].categoryKey = products[1].categoryKey = products[2].categoryKey = "K";
  // Three products share key "K" and the fourth has an empty key that matches neither category, so
  // the expected counts are 3 for c1 and 0 for c2.
  products[3].categoryKey = "";
  app.syncedProducts.set(products);
  app.syncedCategories.set({store::SyncedCategory{"c1", "K", "مشروبات", 0.6, 0.1, 40},
                            store::SyncedCategory{"c2", "L", "", 0, 0, 0}});
  app.categoryLoad.set(SyncLoad::loaded);
  AppContext context(harness.statePtr(), nullptr);
  CategoriesSettingsModel page;
  page.setContext(&context);
  // Read straight after setContext with nothing pumped in between, so attaching has to work out
  // the view and fill the rows synchronously.
  EXPECT_EQ(page.view(), "list");
  auto* rows = page.categories();
  ASSERT_EQ(rows->rowCount(), 2);
  const auto cell = [&](int row, int role) { return rows->data(rows->index(row), role); };
  EXPECT_EQ(cell(0, CategoryListModel::CountRole).toString(), "3");
  EXPECT_EQ(cell(1, CategoryListModel::CountRole).toString(), "0");
  EXPECT_EQ(cell(1, CategoryListModel::NameRole).toString(), q("—"));
  EXPECT_EQ(cell(1, CategoryListModel::ColorRole).value<QColor>(), QColor(0, 0, 0));

  // Loading again shows the spinner even over a listed catalogue.
  app.categoryLoad.set(SyncLoad::loading);
  EXPECT_EQ(page.view(), "loading");

  // The view is still loading here, yet row 1 opens its category c2: the rows stay in place behind
  // the spinner.
  page.edit(1);
  EXPECT_TRUE(page.editorOpen());
  EXPECT_FALSE(page.editingIsNew());
  EXPECT_EQ(page.editing()["id"].toString(), "c2");
  page.add();
  EXPECT_TRUE(page.editingIsNew());
  EXPECT_EQ(page.editing()["colorH"].toDouble(), 250);
  page.closeEditor();
  EXPECT_FALSE(page.editorOpen());
}

TEST(CategoriesSettings, SwatchesRingTheirHueAndAPickSetsAllThreeValues) {
  struct Case {
    double l, h, swatch;
    bool selected;
  };
  // A hue 0.4 away from the swatch on either side still rings it (250.4 for 250, 11.6 for 12),
  // while 0.5 above no longer does. Hue 0 with zero lightness leaves swatch 12 without a ring.
  for (const Case& c : {Case{0.6, 250.4, 250, true}, Case{0.6, 250.5, 250, false},
                        Case{0, 0, 12, false}, Case{0.55, 12, 12, true},
                        Case{0.55, 11.6, 12, true}}) {
    store::SyncedCategory category;
    category.colorL = c.l;
    category.colorH = c.h;
    EXPECT_EQ(swatchSelected(category, c.swatch), c.selected) << c.h << " " << c.swatch;
  }
  EXPECT_EQ(swatchLabel(250), "لون 250");
  EXPECT_EQ(kSwatchHues.size(), 11u);

  CategoryEditorModel editor;
  // All three starting values differ from the swatch's 0.55, 0.12 and 40, so a pick that left one
  // of them untouched would fail below. No context is set: picking works on the working copy
  // alone.
  editor.setCategory(categoryToMap({"c1", "K", "x", 0.7, 0.2, 300}));
  editor.setIsNew(false);
  editor.pickSwatch(1);
  EXPECT_EQ(editor.working().colorL, 0.55);
  EXPECT_EQ(editor.working().colorC, 0.12);
  EXPECT_EQ(editor.working().colorH, 40);
  const QVariantList swatches = editor.swatches();
  for (int i = 0; i < swatches.size(); ++i) {
    EXPECT_EQ(swatches[i].toMap()["selected"].toBool(), i == 1);
  }
  EXPECT_EQ(editor.title(), q("تعديل التصنيف"));
}

TEST(CategoriesSettings, SaveNeedsANameOtherThanSpacesAndSendsItTrimmed) {
  struct Case {
    const char* typed;
    bool canSave;
    const char* saved;
  };
  // The two functions trim different sets. Spaces, tabs, the no-break space and the em space do
  // not count as a name for either; line breaks count as content for nameCanBeSaved, but savedName
  // strips them, so the last case is savable and is sent without its newline and U+2028.
  for (const Case& c : {Case{"", false, ""}, Case{"   \t ", false, ""},
                        Case{"\u00A0\u2003", false, ""}, Case{" مشروبات ", true, "مشروبات"},
                        Case{"\n", true, ""}, Case{"\nحلويات\u2028", true, "حلويات"}}) {
    EXPECT_EQ(nameCanBeSaved(c.typed), c.canSave) << c.typed;
    EXPECT_EQ(savedName(c.typed), c.saved) << c.typed;
  }
  CategoryEditorModel editor;
  EXPECT_EQ(editor.title(), q("تصنيف جديد"));
  EXPECT_FALSE(editor.canSave());
  EXPECT_EQ(editor.working().colorH, 250);
  editor.setName(QStringLiteral(" a "));
  EXPECT_TRUE(editor.canSave());
}

TEST(CategoriesSettings, TheEditorSavesAndDeletesAgainstTheAppState) {
  auto fixture = ScreenFixture::make("seeded");
  ASSERT_NE(fixture, nullptr);
  auto& app = fixture->app();
  // Both conditions are needed: the later sizes of 9 after the save and 8 after the delete are
  // counted from this seeded 8.
  ASSERT_TRUE(testing::pumpUntil(*fixture, [&] {
    return app.categoryLoad.get() == SyncLoad::loaded && app.syncedCategories->size() == 8;
  }));

  // A new category: saved trimmed, its key reported before the sheet closes, then listed.
  CategoryEditorModel editor;
  editor.setContext(fixture->context());
  // Both signals write to one list so that their relative order can be compared, which two
  // separate spies would not show.
  QStringList events;
  QObject::connect(&editor, &CategoryEditorModel::saved,
                   [&](const QString& key) { events << QStringLiteral("saved:") + key; });
  QObject::connect(&editor, &CategoryEditorModel::dismissRequested,
                   [&] { events << QStringLiteral("dismiss"); });
  // The draft has its key before any save, so the key read here can be matched against saved(key)
  // and then used to find the listed row.
  const QString key = editor.category()["key"].toString();
  editor.setName(QStringLiteral("  قرطاسية  "));
  editor.pickSwatch(0);
  editor.save();
  // Checked before anything is pumped: save() raises the flag before it returns and the run
  // finishes later, which leaves room for the second tap.
  EXPECT_TRUE(editor.saving());
  EXPECT_FALSE(editor.canSave());
  editor.save();  // a second tap while saving does nothing
  ASSERT_TRUE(testing::pumpUntil(*fixture, [&] { return !events.isEmpty(); }));
  // The exact comparison also shows that the ignored second save added no events of its own up to
  // here.
  EXPECT_EQ(events, (QStringList{QStringLiteral("saved:") + key, QStringLiteral("dismiss")}));
  EXPECT_EQ(editor.name(), QStringLiteral("  قرطاسية  ")) << "the form keeps the text as typed";
  ASSERT_TRUE(testing::pumpUntil(*fixture, [&] { return app.syncedCategories->size() == 9; }));
  const auto& categories = app.syncedCategories.get();
  const auto saved = std::find_if(categories.begin(), categories.end(),
                                  [&](const auto& c) { return c.key == key.toStdString(); });
  ASSERT_NE(saved, categories.end());
  EXPECT_EQ(saved->name, "قرطاسية");
  EXPECT_EQ(saved->colorH, 12);

  // A category the catalogue uses: refused, the editor stays, delete enabled again.
  const store::SyncedCategory used = categories.front() == *saved ? categories[1] : categories[0];
  CategoryEditorModel existing;
  existing.setCategory(categoryToMap(used));
  existing.setIsNew(false);
  existing.setContext(fixture->context());
  QSignalSpy closed(&existing, &CategoryEditorModel::dismissRequested);
  existing.setConfirmDelete(true);
  existing.remove();
  EXPECT_TRUE(existing.deleting());
  ASSERT_TRUE(testing::pumpUntil(*fixture, [&] { return !existing.deleting(); }));
  // Read only once deleting has fallen back to false, so the run is over and a zero count means
  // that the refusal did not close the sheet.
  EXPECT_EQ(closed.count(), 0);
  const auto toasts = fixture->harness().toastTexts();
  EXPECT_NE(std::find(toasts.begin(), toasts.end(), "أعد تصنيف المنتجات المرتبطة أولاً"),
            toasts.end());

  // The new, unused one is deleted and the sheet closes.
  CategoryEditorModel fresh;
  fresh.setCategory(categoryToMap(*saved));
  fresh.setIsNew(false);
  fresh.setContext(fixture->context());
  QSignalSpy freshClosed(&fresh, &CategoryEditorModel::dismissRequested);
  fresh.remove();
  ASSERT_TRUE(testing::pumpUntil(*fixture, [&] { return freshClosed.count() == 1; }));
  ASSERT_TRUE(testing::pumpUntil(*fixture, [&] { return app.syncedCategories->size() == 8; }));
}

TEST(CategoriesSettings, TheRealPageOpensTheEditorAndItsDeleteConfirmation) {
  auto fixture = ScreenFixture::make("empty");
  auto& app = fixture->app();
  auto window = testing::settingsWindow(fixture->context(), [&] { fixture->pump(); },
                                        QStringLiteral("CategoriesSettingsView.qml"), {390, 700});
  ASSERT_TRUE(window.loaded());
  ASSERT_TRUE(window.waitFor([&] { return app.categoryLoad.get() == SyncLoad::loaded; }));
  window.pump();
  EXPECT_TRUE(window.find("categoriesStateBlock", false)->isVisible());
  EXPECT_EQ(window.find("categoriesStateTitle", false)->property("text").toString(),
            q("لا توجد تصنيفات بعد"));
  window.click("categoriesEmptyAdd");
  ASSERT_TRUE(testing::waitOnScreen(window, "categoryEditModal"));
  EXPECT_EQ(window.find("categoryEditorTitle", false)->property("text").toString(), q("تصنيف جديد"));
  // The draft's name is empty, so saving is disabled; delete is hidden because an unsaved category
  // has nothing to delete.
  EXPECT_FALSE(window.find("categorySave", false)->isEnabled());
  EXPECT_FALSE(window.find("categoryDelete", false)->isVisible());
  window.typeIntoField("categoryName", QStringLiteral("abc"));
  EXPECT_TRUE(window.find("categorySave", false)->isEnabled());
  window.click("categorySave");
  ASSERT_TRUE(window.waitFor([&] { return app.syncedCategories->size() == 1; }));
  // The sheet must be gone and the row visible before the row can be clicked; the new size of the
  // list guarantees neither, as the page follows the app state in its own time.
  ASSERT_TRUE(window.waitFor([&] { return window.find("categoryEditModal", false) == nullptr; }));
  ASSERT_TRUE(window.waitFor([&] {
    auto* row = window.find("categoryRow_0", false);
    return row != nullptr && row->isVisible();
  }));

  window.click("categoryRow_0");
  ASSERT_TRUE(testing::waitOnScreen(window, "categoryEditModal"));
  ASSERT_TRUE(testing::waitOnScreen(window, "categoryDelete"));
  EXPECT_EQ(window.find("categoryEditorTitle", false)->property("text").toString(), q("تعديل التصنيف"));
  window.click("categoryDelete");
  ASSERT_TRUE(window.waitFor([&] { return window.find("categoryDeleteDialog", false)->isVisible(); }));
  // Checked last so that it covers QML warnings from the whole run, including the reopened editor
  // and the delete dialog.
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
