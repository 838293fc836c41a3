/*
 * Mirrors the app state's tenant settings and synced store-settings row into page properties, and
 * writes edits back. Attaching takes the first values and then watches both sources, whose
 * handlers update the cached mode and name and emit the signals that make the page read again. The
 * tenant setters and applyPreset copy the tenant value, change the copy and hand it to
 * writeTenant, which drops it when there is no app state or a synced row is held. Getters read the
 * app state directly, apart from the cached name and mode and the web-screen flag.
 */
#include "ui/settings/general_settings_model.h"

#include <QVariantMap>

#include <vector>

#include "model/number_format.h"
#include "state/app_state.h"
#include "ui/settings/settings_texts.h"

namespace dz::ui {

namespace st = settings_texts;

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

std::string syncedSummaryLine(const store::SyncedSettings& settings) {
  std::string line;
  for (const std::string* part :
       {&settings.defaultCurrency, &settings.defaultLocale, &settings.timezone}) {
    // An empty part adds no separator either: an empty currency with locale "ar" and zone "UTC"
    // gives "ar · UTC", with nothing in front.
    if (part->empty()) continue;
    if (!line.empty()) line += st::kSummarySeparator;
    // Compares addresses, not text, so a locale or zone that happens to equal the currency string
    // is not isolated.
    if (part == &settings.defaultCurrency) {
      // The currency in an isolate of its own direction: one written in Arabic letters keeps its
      // full stops where they were written inside this left-to-right line ("ر.ع.").
      line += model::kFirstStrongIsolate;
      line += *part;
      line += model::kPopDirectionalIsolate;
    } else {
      line += *part;
    }
  }
  return line;
}

bool presetMatches(const model::TenantSettings& tenant, const model::TenantSettings& preset) {
  return tenant.localeIdentifier == preset.localeIdentifier && tenant.currency == preset.currency &&
         tenant.rtl == preset.rtl;
}

model::TenantSettings applyingPreset(const model::TenantSettings& tenant,
                                     const model::TenantSettings& preset) {
  // Starts from the preset, so a field added to TenantSettings later comes from the preset unless
  // it is carried over here as well.
  model::TenantSettings applied = preset;
  applied.workspaceName = tenant.workspaceName;
  applied.showReceiptName = tenant.showReceiptName;
  applied.showReceiptLogo = tenant.showReceiptLogo;
  return applied;
}

std::string presetLocaleLine(const model::TenantSettings& preset) {
  return preset.localeIdentifier + st::kSummarySeparator + (preset.rtl ? "RTL" : "LTR");
}

const char* switchStateText(bool on) { return on ? st::kSwitchOn : st::kSwitchOff; }

GeneralSettingsModel::GeneralSettingsModel(QObject* parent) : ViewModel(parent) {}
GeneralSettingsModel::~GeneralSettingsModel() = default;

void GeneralSettingsModel::attach(AppContext& context) {
  app_ = &context.app();
  synced_ = app_->commerceSettings.get().has_value();
  name_ = qs(app_->tenant.get().workspaceName);
  bridge_.watch([this] { onTenantChanged(); }, app_->tenant);
  bridge_.watch([this] { onSettingsRowChanged(); }, app_->commerceSettings);
  // The page may have read the defaults before the context came, so each group of properties is
  // announced once.
  emit modeChanged();
  emit nameChanged();
  emit tenantChanged();
}

const model::TenantSettings& GeneralSettingsModel::tenant() const {
  // A static value, so that the returned reference stays valid and the getters work before a
  // context is attached.
  static const model::TenantSettings defaults;
  return app_ ? app_->tenant.get() : defaults;
}

void GeneralSettingsModel::writeTenant(model::TenantSettings settings) {
  if (app_ == nullptr || synced_) return;
  app_->tenant.set(std::move(settings));
}

void GeneralSettingsModel::onTenantChanged() {
  // A name changed elsewhere (a synced rename, or this page's own write) reaches the field.
  const QString stored = qs(tenant().workspaceName);
  // For this page's own write name_ already holds the stored text, so nameChanged is not emitted a
  // second time.
  if (stored != name_) {
    name_ = stored;
    emit nameChanged();
  }
  emit tenantChanged();
}

void GeneralSettingsModel::onSettingsRowChanged() {
  synced_ = app_->commerceSettings.get().has_value();
  emit modeChanged();
}

void GeneralSettingsModel::setName(const QString& name) {
  if (name == name_) return;
  name_ = name;
  emit nameChanged();
  const std::string text = name.toStdString();
  // Equal text is not assigned, since each assignment is persisted.
  if (app_ == nullptr || synced_ || text == tenant().workspaceName) return;
  model::TenantSettings settings = tenant();
  settings.workspaceName = text;  // as typed: no trimming, empty stays empty
  writeTenant(std::move(settings));
}

QString GeneralSettingsModel::workspaceName() const { return qs(tenant().workspaceName); }

QString GeneralSettingsModel::workspaceNameText() const {
  const std::string& name = tenant().workspaceName;
  return name.empty() ? QString::fromUtf8(st::kEmptyName) : qs(name);
}

bool GeneralSettingsModel::showReceiptName() const { return tenant().showReceiptName; }
bool GeneralSettingsModel::showReceiptLogo() const { return tenant().showReceiptLogo; }

void GeneralSettingsModel::setShowReceiptName(bool on) {
  if (app_ == nullptr || on == tenant().showReceiptName) return;
  model::TenantSettings settings = tenant();
  settings.showReceiptName = on;
  writeTenant(std::move(settings));
}

void GeneralSettingsModel::setShowReceiptLogo(bool on) {
  if (app_ == nullptr || on == tenant().showReceiptLogo) return;
  model::TenantSettings settings = tenant();
  settings.showReceiptLogo = on;
  writeTenant(std::move(settings));
}

QString GeneralSettingsModel::showReceiptNameState() const {
  return QString::fromUtf8(switchStateText(tenant().showReceiptName));
}

QString GeneralSettingsModel::showReceiptLogoState() const {
  return QString::fromUtf8(switchStateText(tenant().showReceiptLogo));
}

QString GeneralSettingsModel::companyName() const {
  if (app_ == nullptr || !app_->commerceSettings.get()) return {};
  return qs(app_->commerceSettings.get()->companyName);
}

QString GeneralSettingsModel::summaryLine() const {
  if (app_ == nullptr || !app_->commerceSettings.get()) return {};
  return qs(syncedSummaryLine(*app_->commerceSettings.get()));
}

QVariantList GeneralSettingsModel::presets() const {
  QVariantList list;
  for (const model::TenantSettings& preset : model::TenantSettings::presets()) {
    // The selection is compared anew on each read; with settings that match no preset, no row is
    // selected.
    list.append(QVariantMap{
        {QStringLiteral("currency"), qs(preset.currency)},
        {QStringLiteral("label"), qs(model::presetRegionName(preset.localeIdentifier))},
        {QStringLiteral("localeLine"), qs(presetLocaleLine(preset))},
        {QStringLiteral("selected"), presetMatches(tenant(), preset)}});
  }
  return list;
}

void GeneralSettingsModel::applyPreset(int index) {
  const auto& presets = model::TenantSettings::presets();
  // The index comes from QML: with n presets, -1 and n both return here, before the cast to an
  // unsigned type could turn -1 into a huge subscript.
  if (app_ == nullptr || index < 0 || index >= static_cast<int>(presets.size())) return;
  writeTenant(applyingPreset(tenant(), presets[static_cast<std::size_t>(index)]));
}

void GeneralSettingsModel::setShowWebSettings(bool show) {
  if (show == showWebSettings_) return;
  showWebSettings_ = show;
  emit showWebSettingsChanged();
}

}  // namespace dz::ui
