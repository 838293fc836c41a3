#include "ui/scanning/not_found_sheet_model.h"

#include <QVariantMap>

#include <charconv>

#include "model/money_amount.h"
#include "model/number_format.h"
#include "model/product_form.h"
#include "model/unicode_text.h"
#include "state/app_state.h"
#include "ui/bridge/guarded_task.h"
#include "ui/kit/view_kit.h"
#include "ui/scanning/scanner_model.h"
#include "ui/scanning/scanning_texts.h"

namespace dz::ui {

std::string priceCheckText(double price) {
  // Fixed notation: a price past the bound is written as its digits, so the form's check reads
  // it and refuses it as too large rather than as no number.
  char buffer[400];  // the longest fixed form of a double has 309 integer digits
  const auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, price, std::chars_format::fixed);
  std::string text(buffer, error == std::errc{} ? end : buffer);
  if (text.find_first_of(".enai") == std::string::npos) text += ".0";
  return text;
}

std::optional<double> readTypedPrice(const std::string& typed) {
  return model::readTypedAmount(model::trimWhitespace(typed)).value;
}

NotFoundSheetModel::NotFoundSheetModel(QObject* parent)
    : ViewModel(parent), product_(store::SyncedProduct::newDraft()), priceText_("0") {}

void NotFoundSheetModel::attach(AppContext& context) {
  bridge_.watch([this] { emit categoriesChanged(); }, context.app().syncedCategories);
  // The message depends on whether a store location exists yet.
  bridge_.watch([this] { emit formChanged(); }, context.app().syncedLocations,
                context.app().commerceSettings);
  // The picker may have read its options before the context came: they change now.
  emit categoriesChanged();
  emit formChanged();
}

void NotFoundSheetModel::setBarcode(const QString& code) {
  // The scanner's code turns empty while the sheet leaves: the form keeps the code it was for.
  if (code.isEmpty() || barcode() == code) return;
  // Each form belongs to one code: another code starts a new product (a new id, empty fields).
  const bool another = !product_.barcode.empty();
  if (another) {
    product_ = store::SyncedProduct::newDraft();
    priceText_ = QStringLiteral("0");
  }
  product_.barcode = code.toStdString();
  emit barcodeChanged();
  if (another) emit formChanged();
}

QObject* NotFoundSheetModel::scanner() const { return scanner_.data(); }

void NotFoundSheetModel::setScanner(QObject* scanner) {
  auto* model = qobject_cast<ScannerModel*>(scanner);
  if (scanner_ == model) return;
  scanner_ = model;
  emit scannerChanged();
}

void NotFoundSheetModel::edit(std::string store::SyncedProduct::*field, const QString& value) {
  std::string text = value.toStdString();
  if (product_.*field == text) return;
  product_.*field = std::move(text);
  emit formChanged();
}

void NotFoundSheetModel::setName(const QString& v) { edit(&store::SyncedProduct::name, v); }
void NotFoundSheetModel::setBrand(const QString& v) { edit(&store::SyncedProduct::brand, v); }
void NotFoundSheetModel::setCategoryKey(const QString& v) {
  edit(&store::SyncedProduct::categoryKey, v);
}
void NotFoundSheetModel::setPack(const QString& v) {
  edit(&store::SyncedProduct::pack, withoutDirectionMarks(v));
}
void NotFoundSheetModel::setUnit(const QString& v) { edit(&store::SyncedProduct::unit, v); }

void NotFoundSheetModel::setPriceText(const QString& text) {
  if (priceText_ == text) return;
  priceText_ = text;
  if (auto price = readTypedPrice(text.toStdString())) product_.price = *price;
  emit formChanged();
}

QVariantMap NotFoundSheetModel::texts() const {
  namespace t = scanning_texts;
  const auto q = [](const char* text) { return QString::fromUtf8(text); };
  return {{"title", q(t::kNotFoundTitle)},     {"cancel", q(t::kCancel)},
          {"save", q(t::kSaveAndAdd)},         {"heading", q(t::kNotFoundHeading)},
          {"newProduct", q(t::kNewProductSection)}, {"name", q(t::kName)},
          {"brand", q(t::kBrand)},             {"category", q(t::kCategory)},
          {"pack", q(t::kPack)},               {"unit", q(t::kUnit)},
          {"pricing", q(t::kPricingSection)},  {"price", q(t::kPrice)},
          {"pricePlaceholder", q(t::kPricePlaceholder)}};
}

QVariantList NotFoundSheetModel::categoryOptions() const {
  QVariantList options{QVariantMap{{"key", QString()},
                                   {"name", QString::fromUtf8(scanning_texts::kNoCategory)}}};
  if (!appContext()) return options;
  for (const auto& category : appContext()->app().syncedCategories.get()) {
    options.push_back(QVariantMap{{"key", QString::fromStdString(category.key)},
                                  {"name", QString::fromStdString(category.name)}});
  }
  return options;
}

int NotFoundSheetModel::categoryIndex() const {
  const QVariantList options = categoryOptions();
  for (int i = 0; i < options.size(); ++i) {
    if (options[i].toMap().value("key").toString() == categoryKey()) return i;
  }
  return 0;
}

void NotFoundSheetModel::chooseCategory(int index) {
  const QVariantList options = categoryOptions();
  if (index < 0 || index >= options.size()) return;
  setCategoryKey(options[index].toMap().value("key").toString());
}

QString NotFoundSheetModel::message() const {
  const bool hasLocation = appContext() && !appContext()->app().storeLocationId().empty();
  // A draft's price is always set: 0 until a typed price reads.
  const auto text = model::validateProductForm(
      product_.name, priceCheckText(product_.price.value_or(0)), hasLocation);
  return text ? QString::fromStdString(*text) : QString();
}

void NotFoundSheetModel::save() {
  if (!appContext() || !canSave()) return;
  saving_ = true;
  emit formChanged();
  const store::SyncedProduct copy = product_.normalized();
  spawnGuarded(appContext()->app().mainExecutor(), this,
               appContext()->app().saveProduct(copy, true), [this, copy](bool saved) {
                 saving_ = false;
                 emit formChanged();
                 if (!saved) return;
                 if (scanner_) scanner_->productCreated(copy);
                 emit dismissRequested();
               },
               [this](std::exception_ptr) {
                 saving_ = false;
                 emit formChanged();
               });
}

}  // namespace dz::ui
