// The grid's rows as a Qt model: a new list reports only the rows that show something else,
// then the change of length at the end, and every row reads its own products.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/catalog/catalog_rows_model.h"

namespace dz::ui {
namespace {

std::vector<model::Product> rowProducts(int count) {
  std::vector<model::Product> products(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    products[static_cast<std::size_t>(i)].productId = "p" + std::to_string(i);
  }
  return products;
}

// A header, then the products of `ids` (positions in `catalogue`) two to a row.
struct Listing {
  std::vector<CatalogRow> rows;
  std::vector<const model::Product*> products;
};
Listing listing(const std::vector<model::Product>& catalogue, const std::string& title,
                const std::vector<int>& ids) {
  Listing out;
  out.rows.push_back({true, title, 0, 0});
  for (const int id : ids) out.products.push_back(&catalogue[static_cast<std::size_t>(id)]);
  const auto count = static_cast<std::uint32_t>(out.products.size());
  for (std::uint32_t i = 0; i < count; i += 2) {
    out.rows.push_back({false, {}, i, std::min(2u, count - i)});
  }
  return out;
}

QStringList idsOf(const CatalogRowsModel& model, int row) {
  return model.data(model.index(row), CatalogRowsModel::ProductIdsRole).toStringList();
}

TEST(CatalogRows, ANewListReportsTheRowsThatDifferThenTheLength) {
  const auto catalogue = rowProducts(10);
  const auto none = [](const std::string&) -> std::int64_t { return 0; };
  CatalogRowsModel model(none, none);
  auto first = listing(catalogue, "A", {0, 1, 2, 3, 4, 5});
  model.setRows(first.rows, first.products);
  ASSERT_EQ(model.rowCount(), 4);

  struct Step {
    const char* what;
    std::string title;
    std::vector<int> ids;
    int changedFirst, changedLast;  // -1: no row reported changed
    int inserted, removed;
  };
  const Step steps[] = {
      {"the same list", "A", {0, 1, 2, 3, 4, 5}, -1, -1, 0, 0},
      {"one product in the middle row", "A", {0, 1, 9, 3, 4, 5}, 2, 2, 0, 0},
      {"the header's title", "B", {0, 1, 9, 3, 4, 5}, 0, 0, 0, 0},
      {"fewer products: the last row goes", "B", {0, 1, 9, 3}, -1, -1, 0, 1},
      {"a shorter last row", "B", {0, 1, 9}, 2, 2, 0, 0},
      {"more products: rows come at the end", "B", {0, 1, 9, 3, 4, 5, 6}, 2, 2, 2, 0},
      {"everything shifts by one", "B", {1, 9, 3, 4, 5, 6, 7}, 1, 4, 0, 0},
  };
  for (const auto& step : steps) {
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    auto next = listing(catalogue, step.title, step.ids);
    // A fresh product list each time: rows compare by the products they show.
    model.setRows(next.rows, std::vector<const model::Product*>(next.products));
    EXPECT_EQ(reset.count(), 0) << step.what;
    if (step.changedFirst < 0) {
      EXPECT_EQ(changed.count(), 0) << step.what;
    } else {
      ASSERT_EQ(changed.count(), 1) << step.what;
      EXPECT_EQ(changed.at(0).at(0).value<QModelIndex>().row(), step.changedFirst) << step.what;
      EXPECT_EQ(changed.at(0).at(1).value<QModelIndex>().row(), step.changedLast) << step.what;
    }
    // Rows inserted or removed, from the signals' first and last row.
    const auto span = [](const QSignalSpy& spy) {
      return spy.count() ? spy.at(0).at(2).toInt() - spy.at(0).at(1).toInt() + 1 : 0;
    };
    EXPECT_EQ(span(inserted), step.inserted) << step.what;
    EXPECT_EQ(span(removed), step.removed) << step.what;

    // Every row reads what the new list holds.
    ASSERT_EQ(model.rowCount(), static_cast<int>(next.rows.size())) << step.what;
    EXPECT_EQ(model.data(model.index(0), CatalogRowsModel::TitleRole).toString(),
              QString::fromStdString(step.title));
    QStringList shown;
    for (int row = 1; row < model.rowCount(); ++row) shown += idsOf(model, row);
    QStringList expected;
    for (const int id : step.ids) expected.append(QStringLiteral("p%1").arg(id));
    EXPECT_EQ(shown, expected) << step.what;
  }
}

}  // namespace
}  // namespace dz::ui
