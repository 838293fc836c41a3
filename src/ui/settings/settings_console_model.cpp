/*
 * Keeps the settings navigation in two values, the selected section and an optional pushed one,
 * and derives the titles and keys that QML reads from them. Keys from QML pass through
 * `parseSection`, and changes go through `setSelected` and `setPushed`, which signal only when the
 * value differs. `setAvailableWidth` picks the layout and moves the path when the layout flips.
 * None of this needs a context; only `requestMenu` uses the app state.
 */
#include "ui/settings/settings_console_model.h"

#include <QVariantMap>

#include "state/app_state.h"
#include "ui/settings/settings_texts.h"

namespace dz::ui {

namespace st = settings_texts;

const char* rawValue(SettingsSection section) {
  switch (section) {
    case SettingsSection::general: return "general";
    case SettingsSection::printers: return "printers";
    case SettingsSection::categories: return "categories";
    case SettingsSection::stores: return "stores";
  }
  // Reached only by a value outside the enumerators; it falls back to the starting section, as the
  // title and icon lookups do.
  return "general";
}

const char* sectionTitle(SettingsSection section) {
  switch (section) {
    case SettingsSection::general: return st::kSectionGeneral;
    case SettingsSection::printers: return st::kSectionPrinters;
    case SettingsSection::categories: return st::kSectionCategories;
    case SettingsSection::stores: return st::kSectionStores;
  }
  return st::kSectionGeneral;
}

const char* sectionIcon(SettingsSection section) {
  switch (section) {
    case SettingsSection::general: return "cog";
    case SettingsSection::printers: return "printer";
    case SettingsSection::categories: return "tag";
    case SettingsSection::stores: return "store";
  }
  return "cog";
}

std::optional<SettingsSection> parseSection(std::string_view raw) {
  for (SettingsSection section : kSettingsSections) {
    // Compares with `rawValue` itself, so the keys are spelled in one place. The match is exact:
    // "General" or an empty key gives nullopt.
    if (raw == rawValue(section)) return section;
  }
  return std::nullopt;
}

bool isCompactConsole(double width) { return width < 800; }

SettingsConsoleModel::SettingsConsoleModel(QObject* parent) : ViewModel(parent) {}

void SettingsConsoleModel::setAvailableWidth(double width) {
  // No width yet (the console is not laid out): no layout is chosen.
  if (width <= 0 || (width == width_ && compact_)) return;
  width_ = width;
  const bool compact = isCompactConsole(width);
  const std::optional<bool> before = compact_;
  compact_ = compact;
  if (before == compact_) {
    emit layoutChanged();  // the width changed, the layout did not
    return;
  }
  emit layoutChanged();
  // The first layout keeps the empty path; later changes carry the selected page across.
  if (before.has_value()) setPushed(compact ? std::optional(selected_) : std::nullopt);
}

QString SettingsConsoleModel::selected() const { return QString::fromLatin1(rawValue(selected_)); }

QString SettingsConsoleModel::pushed() const {
  return pushed_ ? QString::fromLatin1(rawValue(*pushed_)) : QString();
}

QString SettingsConsoleModel::title() const {
  return QString::fromUtf8(pushed_ ? sectionTitle(*pushed_) : st::kSettingsTitle);
}

QVariantList SettingsConsoleModel::sections() const {
  QVariantList list;
  for (SettingsSection section : kSettingsSections) {
    list.append(QVariantMap{{QStringLiteral("key"), QString::fromLatin1(rawValue(section))},
                            {QStringLiteral("title"), QString::fromUtf8(sectionTitle(section))},
                            {QStringLiteral("icon"), QString::fromLatin1(sectionIcon(section))}});
  }
  return list;
}

void SettingsConsoleModel::selectFromSidebar(const QString& key) {
  if (auto section = parseSection(key.toStdString())) setSelected(*section);
}

void SettingsConsoleModel::push(const QString& key) {
  auto section = parseSection(key.toStdString());
  // An unknown key changes neither value.
  if (!section) return;
  // Selected first, so a handler of `pushedChanged` already sees the matching selection.
  setSelected(*section);
  setPushed(*section);
}

void SettingsConsoleModel::back() { setPushed(std::nullopt); }

void SettingsConsoleModel::requestMenu() {
  // Without a context the request is dropped.
  if (app_ != nullptr) app_->pendingContextMenu.set(true);
}

void SettingsConsoleModel::setSelected(SettingsSection section) {
  if (section == selected_) return;
  selected_ = section;
  emit selectedChanged();
}

void SettingsConsoleModel::setPushed(std::optional<SettingsSection> section) {
  if (section == pushed_) return;
  pushed_ = section;
  emit pushedChanged();
}

}  // namespace dz::ui
