// The new-product editor's pack field shows its label "التعبئة" whenever the pack is empty: on
// opening, and again once the rep has erased what they typed, in both directions. What is saved
// is what the rep typed, without the mark the field shows the pack with.
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "ui/kit/view_kit.h"
#include "ui/shell/testing/shell_window.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;
using testing::ScreenWindow;

const QString kPackLabel = QString::fromUtf8("التعبئة");

// The item inside `scope` whose text is `text`, or null.
QQuickItem* withText(QQuickItem* scope, const QString& text) {
  std::vector<QQuickItem*> pending{scope};
  while (!pending.empty()) {
    QQuickItem* item = pending.back();
    pending.pop_back();
    if (item != scope && item->property("text").toString() == text) return item;
    for (QQuickItem* child : item->childItems()) pending.push_back(child);
  }
  return nullptr;
}

TEST(PackPlaceholder, TheEmptyPackFieldShowsItsLabelAndNoMarkIsSaved) {
  const struct {
    Qt::LayoutDirection direction;
    const char* name;
    const char* keptPack;  // typed after the erasing and saved; "" saves the erased field
  } table[] = {
      {Qt::RightToLeft, "صابون زيتون", ""},
      {Qt::LeftToRight, "صابون غار", "6 × 1"},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    auto fixture = ScreenFixture::make("seeded");
    auto window = testing::shellRootWindow(*fixture, {1180, 820}, row.direction);
    ASSERT_TRUE(window.loaded());
    MainShellModel* shell = testing::shellModel(window);
    ASSERT_NE(shell, nullptr);
    shell->setNewProductOpen(true);
    QQuickItem* field = nullptr;
    ASSERT_TRUE(window.waitFor([&] {
      field = window.find(QStringLiteral("productPack"), false);
      return field != nullptr && field->isVisible();
    }));
    auto* input = field->property("input").value<QQuickItem*>();
    ASSERT_NE(input, nullptr);
    QQuickItem* label = withText(field, kPackLabel);
    ASSERT_NE(label, nullptr);
    const auto shown = [&](const char* when) {
      SCOPED_TRACE(when);
      EXPECT_TRUE(label->isVisible()) << "the label is hidden";
      EXPECT_EQ(input->property("text").toString(), QString())
          << "the field holds " << input->property("text").toString().toUtf8().size() << " bytes";
    };
    shown("on opening");

    window.typeIntoField(field, QStringLiteral("1 × 24"));
    EXPECT_FALSE(label->isVisible());
    EXPECT_EQ(withoutDirectionMarks(input->property("text").toString()), QStringLiteral("1 × 24"));
    // Erased character by character, as typed.
    for (int i = 0; i < 6; ++i) QTest::keyClick(&window.window(), Qt::Key_Backspace);
    window.pump();
    shown("after erasing");

    window.typeIntoField(QStringLiteral("productName"), QString::fromUtf8(row.name));
    window.typeIntoField(QStringLiteral("productPrice"), QStringLiteral("3"));
    if (*row.keptPack != '\0') window.typeIntoField(field, QString::fromUtf8(row.keptPack));
    window.click(QStringLiteral("productEditorSave"));
    ASSERT_TRUE(window.waitFor([&] { return !shell->newProductOpen(); }));
    ASSERT_TRUE(window.waitFor([&] {
      const auto& products = *fixture->app().syncedProducts;
      return std::any_of(products.begin(), products.end(),
                         [&](const auto& p) { return p.name == row.name; });
    }));
    for (const auto& product : *fixture->app().syncedProducts) {
      if (product.name == row.name) {
        EXPECT_EQ(product.pack, row.keptPack);
      }
    }
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
}

}  // namespace
}  // namespace dz::ui
