#pragma once
// PrinterSettingsModel: the printer page over the window's PrinterManager. It holds no state of
// its own: it turns the manager's published state, discovered printers, connected name and
// last error into what the page shows (status text and colour, the hint or section of each
// state, which controls are offered and enabled) and calls the manager's operations. Leaving
// the page (the model is destroyed with it) stops a running scan.
//
// Without a printer in the context the page shows the `unknown` state and does nothing.
// GUI thread only.
#include <QAbstractListModel>
#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printing/printer_manager.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

// What the page shows for one printer state.
struct PrinterStateView {
  const char* statusText;
  QColor statusColor;
  // "hint", "search" or "connected": the section under the status card.
  const char* section;
  const char* hint;  // the hint of the "hint" section, else ""
  bool spinner;      // the card's progress spinner
};
PrinterStateView printerStateView(printing::PrinterState state);

// The search section's line under the button while no printer is listed.
const char* printerListPlaceholder(printing::PrinterState state);
// The signal figure of a row: the RSSI as formatNumber writes it with the tenant's decimals.
std::string rssiText(int rssi, int currencyDecimals);

class PrinterListModel : public QAbstractListModel {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the printer page")

 public:
  enum Role { IdRole = Qt::UserRole + 1, NameRole, RssiRole };
  explicit PrinterListModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QHash<int, QByteArray> roleNames() const override;

  void update(std::vector<printing::DiscoveredPrinter> printers, int currencyDecimals);
  const printing::DiscoveredPrinter& at(int row) const {
    return rows_[static_cast<std::size_t>(row)];
  }

 private:
  std::vector<printing::DiscoveredPrinter> rows_;
  int decimals_ = 2;
};

class PrinterSettingsModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // The manager's state as text ("disconnected" ...).
  Q_PROPERTY(QString state READ state NOTIFY changed)
  Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
  Q_PROPERTY(QColor statusColor READ statusColor NOTIFY changed)
  // The connected printer's name, else "الطابعة الحرارية".
  Q_PROPERTY(QString printerName READ printerName NOTIFY changed)
  Q_PROPERTY(bool spinner READ spinner NOTIFY changed)
  // "hint", "search" or "connected".
  Q_PROPERTY(QString section READ section NOTIFY changed)
  Q_PROPERTY(QString hint READ hint NOTIFY changed)
  // The search section: "إيقاف البحث" (ghost) while scanning, else "بحث عن طابعة" (primary).
  Q_PROPERTY(bool scanning READ scanning NOTIFY changed)
  // The line shown while no printer is listed; the rows otherwise.
  Q_PROPERTY(QString listPlaceholder READ listPlaceholder NOTIFY changed)
  Q_PROPERTY(bool hasPrinters READ hasPrinters NOTIFY changed)
  Q_PROPERTY(bool rowsEnabled READ rowsEnabled NOTIFY changed)
  Q_PROPERTY(PrinterListModel* printers READ printers CONSTANT)
  // The connected section.
  Q_PROPERTY(bool testEnabled READ testEnabled NOTIFY changed)
  Q_PROPERTY(QString testHint READ testHint NOTIFY changed)
  // The manager's last error; "" shows no error line.
  Q_PROPERTY(QString errorText READ errorText NOTIFY changed)

 public:
  explicit PrinterSettingsModel(QObject* parent = nullptr);
  // Stops a running scan: the rep left the page.
  ~PrinterSettingsModel() override;

  printing::PrinterState printerState() const;
  QString state() const { return QString::fromLatin1(printing::toString(printerState())); }
  QString statusText() const;
  QColor statusColor() const;
  QString printerName() const;
  bool spinner() const;
  QString section() const;
  QString hint() const;
  bool scanning() const { return printerState() == printing::PrinterState::scanning; }
  QString listPlaceholder() const;
  bool hasPrinters() const { return printers_.rowCount() > 0; }
  bool rowsEnabled() const { return printerState() != printing::PrinterState::connecting; }
  PrinterListModel* printers() { return &printers_; }
  bool testEnabled() const { return printerState() == printing::PrinterState::ready; }
  QString testHint() const;
  QString errorText() const;

  Q_INVOKABLE void startScan();
  Q_INVOKABLE void stopScan();
  // A printer row (ignored while connecting).
  Q_INVOKABLE void connectTo(int row);
  // Prints the test receipt of the current tenant settings and logo, without completion.
  Q_INVOKABLE void printTestPage();
  Q_INVOKABLE void unpair();

 signals:
  void changed();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();
  printing::PrinterManager* manager() const { return printer_.lock().get(); }

  state::AppState* app_ = nullptr;
  std::weak_ptr<printing::PrinterManager> printer_;
  PrinterListModel printers_;
};

}  // namespace dz::ui
