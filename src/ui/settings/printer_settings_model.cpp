/*
 * Turns the printer manager's published values into the texts, colours and rows of the printer
 * page, and passes the page's actions back to the manager. attach() has to come first, since it
 * sets the app state that refresh() and the test print read. A change in the manager or the tenant
 * settings runs refresh(), which updates the rows and emits changed(); the getters then work out
 * their answers anew from the manager's current state. The manager is held weakly, so each use
 * checks for it and otherwise gives a neutral answer or does nothing.
 */
#include "ui/settings/printer_settings_model.h"

#include <span>

#include "model/number_format.h"
#include "printing/receipt_builder.h"
#include "state/app_state.h"
#include "ui/kit/theme.h"
#include "ui/settings/settings_texts.h"

namespace dz::ui {

namespace st = settings_texts;
using printing::PrinterState;

PrinterStateView printerStateView(PrinterState state) {
  namespace pal = model::palette;
  const QColor ink3 = toQColor(pal::neutral50());
  const QColor warn = toQColor(pal::amber72());
  const QColor danger = toQColor(pal::red55());
  const QColor info = toQColor(pal::blue55());
  const QColor ok = toQColor(pal::green50());
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a new state that has no view yet.
  switch (state) {
    case PrinterState::unknown:
      return {st::kStatusUnknown, ink3, "hint", st::kHintUnknown, false};
    case PrinterState::poweredOff:
      return {st::kStatusPoweredOff, warn, "hint", st::kHintPoweredOff, false};
    case PrinterState::unauthorized:
      return {st::kStatusUnauthorized, danger, "hint", st::kHintUnauthorized, false};
    case PrinterState::unsupported:
      return {st::kStatusUnsupported, danger, "hint", st::kHintUnsupported, false};
    case PrinterState::disconnected:
      return {st::kStatusDisconnected, ink3, "search", "", false};
    // Scanning and connecting stay in the "search" section, which keeps the found printers on the
    // page while one of them is being connected.
    case PrinterState::scanning: return {st::kStatusScanning, info, "search", "", true};
    case PrinterState::connecting: return {st::kStatusConnecting, info, "search", "", true};
    case PrinterState::ready: return {st::kStatusReady, ok, "connected", "", false};
    case PrinterState::printing: return {st::kStatusPrinting, ok, "connected", "", true};
  }
  // Reached only by a value outside the cases above, which is shown as unknown.
  return {st::kStatusUnknown, ink3, "hint", st::kHintUnknown, false};
}

const char* printerListPlaceholder(PrinterState state) {
  return state == PrinterState::scanning ? st::kSearchingNearby : st::kPressSearch;
}

std::string rssiText(int rssi, int currencyDecimals) {
  return model::formatNumber(rssi, currencyDecimals);
}

// ---- PrinterListModel

int PrinterListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant PrinterListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount()) return {};
  const auto& printer = rows_[static_cast<std::size_t>(index.row())];
  switch (role) {
    case IdRole:
      // The id is raw bytes, so it is written as two lowercase hex digits per byte to be usable as
      // text in QML: bytes 0x0A 0xFF give "0aff".
      return QString::fromLatin1(
          QByteArray(reinterpret_cast<const char*>(printer.id.data()), printer.id.size()).toHex());
    case NameRole: return QString::fromStdString(printer.name);
    case RssiRole: return QString::fromStdString(rssiText(printer.rssi, decimals_));
    default: return {};
  }
}

QHash<int, QByteArray> PrinterListModel::roleNames() const {
  return {{IdRole, "printerId"}, {NameRole, "name"}, {RssiRole, "rssiText"}};
}

// An unchanged list skips the model reset, which would make the views rebuild their rows. A signal
// going from -52 to -53 counts as a change, because the figure is displayed.
void PrinterListModel::update(std::vector<printing::DiscoveredPrinter> printers,
                              int currencyDecimals) {
  // DiscoveredPrinter compares by id only; the rows show the name and signal too.
  const auto same = [](const auto& a, const auto& b) {
    return a.id == b.id && a.name == b.name && a.rssi == b.rssi;
  };
  // The sizes are compared before std::equal, which reads as many elements from rows_ as there are
  // printers and would run past a shorter list. The decimals count too, as they take part in the
  // signal text.
  if (currencyDecimals == decimals_ && printers.size() == rows_.size() &&
      std::equal(printers.begin(), printers.end(), rows_.begin(), same)) {
    rows_ = std::move(printers);  // the same rows; keep the newest peripherals
    return;
  }
  beginResetModel();
  rows_ = std::move(printers);
  // Changed inside the reset together with the rows, so a view does not read new rows with the old
  // number format.
  decimals_ = currencyDecimals;
  endResetModel();
}

// ---- PrinterSettingsModel

PrinterSettingsModel::PrinterSettingsModel(QObject* parent) : ViewModel(parent) {}

PrinterSettingsModel::~PrinterSettingsModel() {
  // The manager does not belong to the page and may outlive it, so a scan would otherwise go on
  // after the page is gone.
  if (auto* printer = manager()) printer->stopScan();
}

void PrinterSettingsModel::attach(AppContext& context) {
  app_ = &context.app();
  printer_ = context.printerPtr();
  // Without a manager only the tenant settings are watched, and the refresh at the end still fills
  // the page at once instead of waiting for a first change.
  if (auto* printer = manager()) {
    bridge_.watch([this] { refresh(); }, printer->state(), printer->discovered(),
                  printer->connectedName(), printer->lastError());
  }
  bridge_.watch([this] { refresh(); }, app_->tenant);
  refresh();
}

void PrinterSettingsModel::refresh() {
  auto* printer = manager();
  printers_.update(printer ? printer->discovered().get() : std::vector<printing::DiscoveredPrinter>{},
                   static_cast<int>(app_->tenant.get().currencyDecimals));
  // Emitted after the rows are updated, because hasPrinters() reads them, and also when the rows
  // stayed the same, since the state, name or error may have changed.
  emit changed();
}

PrinterState PrinterSettingsModel::printerState() const {
  auto* printer = manager();
  return printer ? printer->state().get() : PrinterState::unknown;
}

QString PrinterSettingsModel::statusText() const {
  return QString::fromUtf8(printerStateView(printerState()).statusText);
}

QColor PrinterSettingsModel::statusColor() const {
  return printerStateView(printerState()).statusColor;
}

QString PrinterSettingsModel::printerName() const {
  auto* printer = manager();
  if (printer && printer->connectedName().get()) {
    return QString::fromStdString(*printer->connectedName().get());
  }
  return QString::fromUtf8(st::kDefaultPrinterName);
}

bool PrinterSettingsModel::spinner() const { return printerStateView(printerState()).spinner; }

QString PrinterSettingsModel::section() const {
  return QString::fromLatin1(printerStateView(printerState()).section);
}

QString PrinterSettingsModel::hint() const {
  return QString::fromUtf8(printerStateView(printerState()).hint);
}

QString PrinterSettingsModel::listPlaceholder() const {
  return QString::fromUtf8(printerListPlaceholder(printerState()));
}

QString PrinterSettingsModel::testHint() const {
  return QString::fromUtf8(printerState() == PrinterState::printing ? st::kPrintingHint
                                                                     : st::kTestPageHint);
}

QString PrinterSettingsModel::errorText() const {
  auto* printer = manager();
  if (printer == nullptr || !printer->lastError().get()) return {};
  return QString::fromStdString(*printer->lastError().get());
}

void PrinterSettingsModel::startScan() {
  if (auto* printer = manager()) printer->startScan();
}

void PrinterSettingsModel::stopScan() {
  if (auto* printer = manager()) printer->stopScan();
}

void PrinterSettingsModel::connectTo(int row) {
  auto* printer = manager();
  // The row comes from QML and at() does no range check, so it is checked here: with 2 rows only 0
  // and 1 pass, and -1 would become a huge index.
  if (printer == nullptr || !rowsEnabled() || row < 0 || row >= printers_.rowCount()) return;
  // A copy: connecting stops the scan, whose published list replaces the rows.
  const printing::DiscoveredPrinter chosen = printers_.at(row);
  printer->connect(chosen);
}

void PrinterSettingsModel::printTestPage() {
  auto* printer = manager();
  // Only the ready state prints, so a second press while a page is printing is ignored.
  if (printer == nullptr || !testEnabled()) return;
  const auto& logo = app_->logoData.get();
  // The span views the logo's bytes in place without copying them, so the logo has to stay alive
  // and unchanged until the receipt is made. No logo gives an empty span.
  const std::span<const std::uint8_t> logoBytes =
      logo ? std::span(reinterpret_cast<const std::uint8_t*>(logo->data()), logo->size())
           : std::span<const std::uint8_t>();
  // No completion callback is passed; the outcome reaches the page through the manager's published
  // state and last error.
  printer->print(printing::makeTestReceipt(app_->tenant.get(), logoBytes), {});
}

void PrinterSettingsModel::unpair() {
  if (auto* printer = manager()) printer->unpair();
}

}  // namespace dz::ui
