#pragma once
// GeneralSettingsModel: the general settings page. It decides the mode (synced while the app
// state holds a synced store-settings row, local otherwise; re-evaluated on every change),
// writes the store name through to the tenant settings on every keystroke and follows a name
// changed elsewhere, edits the two receipt switches, lists the region presets with the one the
// tenant matches, applies a preset, and keeps the page's `showWebSettings` flag.
//
// Every write takes the current tenant settings, changes them and assigns the whole value back
// (the app state persists each assignment). In synced mode the platform owns the name and the
// switches: the page shows them read-only and the model writes nothing.
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <string>

#include "model/tenant_settings.h"
#include "store/synced_rows.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

// The non-empty values among the row's default currency, default locale and time zone, in this
// order, joined by " · "; the currency inside a first-strong isolate (U+2068 ... U+2069), so that
// it reads whole in the left-to-right line.
std::string syncedSummaryLine(const store::SyncedSettings& settings);
// A preset row is selected when the tenant's locale identifier, currency and direction all
// equal the preset's.
bool presetMatches(const model::TenantSettings& tenant, const model::TenantSettings& preset);
// The tenant after applying `preset`: the preset's values except the workspace name and both
// receipt switches, which keep the tenant's.
model::TenantSettings applyingPreset(const model::TenantSettings& tenant,
                                     const model::TenantSettings& preset);
// The preset's locale line: its identifier, " · ", then "RTL" or "LTR".
std::string presetLocaleLine(const model::TenantSettings& preset);
// "مفعّل" or "معطّل".
const char* switchStateText(bool on);

class GeneralSettingsModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // Synced mode: the platform manages the store settings.
  Q_PROPERTY(bool synced READ synced NOTIFY modeChanged)
  // The store-name field's text (local mode); writing it writes the tenant's name through.
  Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
  // The tenant's workspace name, and what the read-only box shows ("—" when empty).
  Q_PROPERTY(QString workspaceName READ workspaceName NOTIFY tenantChanged)
  Q_PROPERTY(QString workspaceNameText READ workspaceNameText NOTIFY tenantChanged)
  Q_PROPERTY(bool showReceiptName READ showReceiptName WRITE setShowReceiptName NOTIFY
                 tenantChanged)
  Q_PROPERTY(bool showReceiptLogo READ showReceiptLogo WRITE setShowReceiptLogo NOTIFY
                 tenantChanged)
  // "مفعّل"/"معطّل" of each switch, for the read-only rows.
  Q_PROPERTY(QString showReceiptNameState READ showReceiptNameState NOTIFY tenantChanged)
  Q_PROPERTY(QString showReceiptLogoState READ showReceiptLogoState NOTIFY tenantChanged)
  // Under the platform card in synced mode; "" hides the line.
  Q_PROPERTY(QString companyName READ companyName NOTIFY modeChanged)
  Q_PROPERTY(QString summaryLine READ summaryLine NOTIFY modeChanged)
  // The presets in order: {currency, label, localeLine, selected}.
  Q_PROPERTY(QVariantList presets READ presets NOTIFY tenantChanged)
  // While true the store-settings web screen covers the screen.
  Q_PROPERTY(bool showWebSettings READ showWebSettings WRITE setShowWebSettings NOTIFY
                 showWebSettingsChanged)

 public:
  explicit GeneralSettingsModel(QObject* parent = nullptr);
  ~GeneralSettingsModel() override;

  bool synced() const { return synced_; }
  QString name() const { return name_; }
  void setName(const QString& name);
  QString workspaceName() const;
  QString workspaceNameText() const;
  bool showReceiptName() const;
  void setShowReceiptName(bool on);
  bool showReceiptLogo() const;
  void setShowReceiptLogo(bool on);
  QString showReceiptNameState() const;
  QString showReceiptLogoState() const;
  QString companyName() const;
  QString summaryLine() const;
  QVariantList presets() const;
  bool showWebSettings() const { return showWebSettings_; }
  void setShowWebSettings(bool show);

  // A tap on a preset row (its position in the list).
  Q_INVOKABLE void applyPreset(int index);

 signals:
  void modeChanged();
  void nameChanged();
  void tenantChanged();
  void showWebSettingsChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  const model::TenantSettings& tenant() const;
  void writeTenant(model::TenantSettings settings);
  void onTenantChanged();
  void onSettingsRowChanged();

  state::AppState* app_ = nullptr;
  bool synced_ = false;
  QString name_;
  bool showWebSettings_ = false;
};

}  // namespace dz::ui
