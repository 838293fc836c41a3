#pragma once
// CatalogGridModel: the catalogue grid's logic ("CatalogGridModel" in Dz.Catalog). It keeps no
// catalogue state of its own: the search text, the selected category and the sort are the
// active customer tab's entries in the app state, read and written here. From them it derives,
// on every change, the search result, the chips and their counts (taken before the category
// filter), the visible products in the chosen order or in category sections, the rows of the
// grid for the current number of columns, the state block of an empty list and the toolbar's
// cart button. Its only own state is the product being edited.
//
// Hosts (the order workspace, the edit-order screen, the van transfer screen) set its inputs:
// where quantities come from and go to, the stock figure and location the cards refer to, and
// the cart button. GUI thread only.
#include <QAbstractListModel>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <boost/signals2/connection.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/catalog_sort.h"
#include "ui/bridge/app_context.h"
#include "ui/catalog/catalog_pipeline.h"
#include "ui/catalog/catalog_rows_model.h"
#include "ui/catalog/catalog_search.h"

namespace dz::ui {

class CatalogGridModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // ---- Inputs from the host
  // Width of the content area; sets the number of columns.
  Q_PROPERTY(qreal contentWidth READ contentWidth WRITE setContentWidth NOTIFY layoutChanged)
  // The host keeps the quantities: cards show `quantities` (product id -> quantity) and a
  // change is only announced by qtyRequested. Otherwise cards show the active customer's cart
  // and a change is written to it.
  Q_PROPERTY(bool hostQuantities READ hostQuantities WRITE setHostQuantities NOTIFY inputsChanged)
  Q_PROPERTY(QVariantMap quantities READ quantities WRITE setQuantities NOTIFY inputsChanged)
  // The host gives the stock figure of each product (`stocks`, product id -> quantity; 0 when
  // absent), shown on the cards and used by the stock sort. Otherwise the store's stock.
  Q_PROPERTY(bool hostStock READ hostStock WRITE setHostStock NOTIFY inputsChanged)
  Q_PROPERTY(QVariantMap stocks READ stocks WRITE setStocks NOTIFY inputsChanged)
  // The location the stock figures refer to; empty: the app state's store location.
  Q_PROPERTY(QString sourceLocationId READ sourceLocationId WRITE setSourceLocationId NOTIFY
                 inputsChanged)
  // The cart button (see cartToggleVisible in catalog_pipeline.h).
  Q_PROPERTY(bool showCartToggle READ showCartToggle WRITE setShowCartToggle NOTIFY inputsChanged)
  Q_PROPERTY(bool toolbarToggle READ toolbarToggle WRITE setToolbarToggle NOTIFY inputsChanged)
  Q_PROPERTY(bool hasCartOpen READ hasCartOpen WRITE setHasCartOpen NOTIFY inputsChanged)
  Q_PROPERTY(bool compact READ compact WRITE setCompact NOTIFY inputsChanged)
  // The number on the cart button; below 0 (the default): the active customer's cart units.
  Q_PROPERTY(qint64 toggleCount READ toggleCount WRITE setToggleCount NOTIFY inputsChanged)
  Q_PROPERTY(QString toggleA11yPrefix READ toggleA11yPrefix WRITE setToggleA11yPrefix NOTIFY
                 inputsChanged)

  // ---- Derived
  Q_PROPERTY(QString searchText READ searchText NOTIFY filtersChanged)
  Q_PROPERTY(bool clearVisible READ clearVisible NOTIFY filtersChanged)
  Q_PROPERTY(QString selectedCategory READ selectedCategory NOTIFY filtersChanged)
  Q_PROPERTY(int sortIndex READ sortIndex NOTIFY filtersChanged)
  Q_PROPERTY(QString sortLabel READ sortLabel NOTIFY filtersChanged)
  Q_PROPERTY(bool sortDotVisible READ sortDotVisible NOTIFY filtersChanged)
  Q_PROPERTY(QStringList sortLabels READ sortLabels CONSTANT)
  Q_PROPERTY(QAbstractListModel* chips READ chips CONSTANT)
  Q_PROPERTY(QAbstractListModel* rows READ rows CONSTANT)
  Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)
  // Products listed (after search, category filter).
  Q_PROPERTY(int visibleCount READ visibleCount NOTIFY listChanged)
  // "" (the list shows), "noMatches", "loading", "emptyCatalog" or "failed".
  Q_PROPERTY(QString block READ block NOTIFY listChanged)
  Q_PROPERTY(QString effectiveSourceLocationId READ effectiveSourceLocationId NOTIFY figuresChanged)
  Q_PROPERTY(bool cartToggleVisible READ cartToggleVisible NOTIFY inputsChanged)
  Q_PROPERTY(qint64 cartCount READ cartCount NOTIFY figuresChanged)
  Q_PROPERTY(QString cartCountText READ cartCountText NOTIFY figuresChanged)
  Q_PROPERTY(QString cartA11yLabel READ cartA11yLabel NOTIFY figuresChanged)
  // Cards get an edit button (selling, not moving stock).
  Q_PROPERTY(bool editable READ editable NOTIFY editableChanged)
  // The product editor covers the grid while a product is being edited.
  Q_PROPERTY(bool editorOpen READ editorOpen NOTIFY editingChanged)
  Q_PROPERTY(QString editingProductId READ editingProductId NOTIFY editingChanged)
  Q_PROPERTY(QString editingName READ editingName NOTIFY editingChanged)
  // The fixed texts, by key (placeholder, scan, sortLabel, noMatchesTitle ...).
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

 public:
  explicit CatalogGridModel(QObject* parent = nullptr);
  ~CatalogGridModel() override;

  qreal contentWidth() const { return contentWidth_; }
  void setContentWidth(qreal width);
  bool hostQuantities() const { return hostQuantities_; }
  void setHostQuantities(bool value);
  QVariantMap quantities() const { return quantities_; }
  void setQuantities(const QVariantMap& value);
  bool hostStock() const { return hostStock_; }
  void setHostStock(bool value);
  QVariantMap stocks() const { return stocks_; }
  void setStocks(const QVariantMap& value);
  QString sourceLocationId() const { return sourceLocationId_; }
  void setSourceLocationId(const QString& value);
  bool showCartToggle() const { return showCartToggle_; }
  void setShowCartToggle(bool value);
  bool toolbarToggle() const { return toolbarToggle_; }
  void setToolbarToggle(bool value);
  bool hasCartOpen() const { return hasCartOpen_; }
  void setHasCartOpen(bool value);
  bool compact() const { return compact_; }
  void setCompact(bool value);
  qint64 toggleCount() const { return toggleCount_; }
  void setToggleCount(qint64 value);
  QString toggleA11yPrefix() const { return toggleA11yPrefix_; }
  void setToggleA11yPrefix(const QString& value);

  QString searchText() const { return searchText_; }
  bool clearVisible() const { return !searchText_.isEmpty(); }
  QString selectedCategory() const { return selectedCategory_; }
  int sortIndex() const;
  QString sortLabel() const;
  bool sortDotVisible() const { return sort_ != model::CatalogSort::category; }
  QStringList sortLabels() const;
  QAbstractListModel* chips() const { return chips_; }
  QAbstractListModel* rows() const { return rows_; }
  CatalogRowsModel& rowsModel() const { return *rows_; }
  CatalogChipsModel& chipsModel() const { return *chips_; }
  int columns() const { return gridColumns(contentWidth_); }
  int visibleCount() const { return static_cast<int>(visible_.size()); }
  QString block() const;
  QString effectiveSourceLocationId() const;
  bool cartToggleVisible() const;
  qint64 cartCount() const;
  QString cartCountText() const;
  QString cartA11yLabel() const;
  bool editable() const { return editable_; }
  bool editorOpen() const { return editing_.has_value(); }
  QString editingProductId() const;
  QString editingName() const;
  QVariantMap texts() const;

  // The products listed, in the order shown (sections flattened).
  const ProductRefs& visibleProducts() const { return visible_; }

  // The search field's text, stored unchanged for the active customer.
  Q_INVOKABLE void setSearchText(const QString& text);
  Q_INVOKABLE void clearSearch() { setSearchText(QString()); }
  // A chip: "all" or a category id. Tapping the selected chip changes nothing.
  Q_INVOKABLE void selectCategory(const QString& key);
  // A sort of the menu, by its index in sortLabels.
  Q_INVOKABLE void chooseSort(int index);
  // The failure block's retry: restarts the catalogue watch.
  Q_INVOKABLE void retry();
  // A card asks for a new quantity of a product.
  Q_INVOKABLE void requestQty(const QString& productId, qint64 qty);
  // The cart button: asks the host to open its cart (it never closes it).
  Q_INVOKABLE void openCart();
  // A card's edit button: opens the editor over the product's synced row, or explains by toast
  // that the row has not arrived yet.
  Q_INVOKABLE void openEditor(const QString& productId);
  // The editor dismissed itself.
  Q_INVOKABLE void closeEditor();

 signals:
  void inputsChanged();
  void filtersChanged();
  void layoutChanged();
  void listChanged();
  void figuresChanged();
  void editableChanged();
  void editingChanged();
  // The category or the sort changed: the content goes back to its top, without animation.
  void scrollToTop();
  // The rows at `rows` (of the current list) are about to show other products or to go: an
  // entry typed into a card there is settled now, for the product the card still shows.
  void rowsAboutToChange(const QList<int>& rows);
  // The host's quantity of `productId` should become `qty` (host quantities only).
  void qtyRequested(const QString& productId, qint64 qty);
  // The host should open its cart.
  void openCartRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  struct Editing {
    std::string id;
    std::string name;
  };

  void rebuildIndex();
  void refreshFilters();
  void refreshList();
  // The quantities or stock figures changed; `stockMoved` re-sorts the stock order.
  void refreshFigures(bool stockMoved);
  std::int64_t quantityOf(const std::string& productId) const;
  std::int64_t stockOf(const std::string& productId) const;
  const std::vector<std::uint32_t>& sortedOrder();

  qreal contentWidth_ = 0;
  bool hostQuantities_ = false;
  QVariantMap quantities_;
  bool hostStock_ = false;
  QVariantMap stocks_;
  QString sourceLocationId_;
  bool showCartToggle_ = false;
  bool toolbarToggle_ = false;
  bool hasCartOpen_ = false;
  bool compact_ = false;
  qint64 toggleCount_ = -1;
  QString toggleA11yPrefix_;

  QString searchText_;
  QString selectedCategory_ = QStringLiteral("all");
  model::CatalogSort sort_ = model::CatalogSort::category;
  bool editable_ = true;
  std::optional<Editing> editing_;

  // The catalogue as last read, with its normalised search fields; rows point into it.
  std::shared_ptr<const CatalogSearchIndex> index_;
  std::vector<model::Category> categories_;
  CategorySlots slots_;
  // The last search text and what it found, reused while neither the text nor the catalogue
  // changes; the next search narrows from it.
  std::optional<std::string> matchedQuery_;
  CatalogMatches matched_;
  // The whole catalogue in the current sort; filtering it keeps that order (the sorts are
  // stable), so a keystroke never sorts. Dropped when the catalogue, sort or stock changes.
  std::optional<std::vector<std::uint32_t>> sorted_;
  ProductRefs visible_;
  // Lists applied so far: a refresh that a nested one overtook applies nothing.
  std::uint64_t listsApplied_ = 0;
  CatalogBlock block_ = CatalogBlock::loading;
  std::optional<std::string> shownCategory_;
  std::optional<model::CatalogSort> shownSort_;

  CatalogRowsModel* rows_;
  CatalogChipsModel* chips_;
  boost::signals2::scoped_connection catalogueChanged_;
};

}  // namespace dz::ui
