/*
 * Resolves an icon name to a drawing through two constant tables, first name to symbol, then
 * symbol to resource path. Both lookups share one linear search and differ only in table and
 * fallback, so every input ends in some drawing: "cog" becomes "gearshape" and then settings.svg,
 * while an unlisted name becomes "questionmark" and then the question-mark drawing. The results
 * are views of string literals and stay valid for the whole run of the program.
 */
#include "ui/kit/icon_vocabulary.h"

#include <algorithm>
#include <array>

namespace dz::ui {

namespace {

// One row of either table. In kVocabulary it holds an icon name and its symbol; in kDrawings the
// name field holds the symbol and the symbol field a resource path.
struct VocabularyEntry {
  std::string_view name;
  std::string_view symbol;
};

// The size has to be kept in step with the rows: too many rows do not compile, but too few leave
// blank entries at the end, which iconVocabulary() would list as names. Names must be unique, as a
// second row with the same name would never be found. Symbols may repeat: "wallet" and "card"
// share one, as do "barChart" and "chart-bar", which is why 65 names need only 63 drawings. A new
// symbol needs a row in kDrawings as well, or its icon shows the question mark.
constexpr std::array<VocabularyEntry, 65> kVocabulary{{
    {"search", "magnifyingglass"},
    {"scan", "barcode.viewfinder"},
    {"plus", "plus"},
    {"minus", "minus"},
    {"x", "xmark"},
    {"check", "checkmark"},
    {"checkCircle", "checkmark.circle"},
    {"checkCircleFill", "checkmark.circle.fill"},
    {"circle", "circle"},
    {"clipboard", "list.clipboard"},
    {"box", "shippingbox"},
    {"cart", "cart"},
    {"receipt", "doc.plaintext"},
    {"printer", "printer"},
    {"share", "square.and.arrow.up"},
    {"wallet", "creditcard"},
    {"banknote", "banknote"},
    {"card", "creditcard"},
    {"phone", "phone"},
    {"message", "message"},
    {"mapPin", "mappin.and.ellipse"},
    {"calendar", "calendar"},
    {"clock", "clock"},
    {"refresh", "arrow.clockwise"},
    {"swap", "arrow.left.arrow.right"},
    {"cloudOff", "icloud.slash"},
    {"cloud", "cloud"},
    {"cloudCheck", "checkmark.icloud"},
    {"chevronDown", "chevron.down"},
    {"chevronLeft", "chevron.left"},
    {"chevronRight", "chevron.right"},
    {"more", "ellipsis"},
    {"trash", "trash"},
    {"store", "storefront"},
    {"percent", "percent"},
    {"fileText", "doc.text"},
    {"alert", "exclamationmark.triangle"},
    {"truck", "box.truck"},
    {"tag", "tag"},
    {"hash", "number"},
    {"edit", "pencil"},
    {"note", "note.text"},
    {"route", "point.topleft.down.to.point.bottomright.curvepath"},
    {"building", "building.2"},
    {"bell", "bell"},
    {"cog", "gearshape"},
    {"list", "list.bullet"},
    {"grid", "square.grid.2x2"},
    {"inbox", "tray"},
    {"arrowLeft", "arrow.left"},
    {"user", "person"},
    {"smartphone", "iphone"},
    {"history", "clock.arrow.circlepath"},
    {"lock", "lock"},
    {"backspace", "delete.left"},
    {"faceId", "faceid"},
    {"shield", "shield"},
    {"logout", "rectangle.portrait.and.arrow.right"},
    {"camera", "camera"},
    {"image", "photo"},
    {"barChart", "chart.bar"},
    {"chart-bar", "chart.bar"},
    {"boxPlus", "plus.app"},
    {"trendUp", "chart.line.uptrend.xyaxis"},
    {"layers", "square.stack.3d.up"},
}};

// Has no row in kDrawings on purpose of the lookup: searching for it there fails and yields
// kUnknownDrawing, the drawing that belongs to it.
constexpr std::string_view kUnknownSymbol = "questionmark";
constexpr std::string_view kUnknownDrawing = ":/dz/icons/circle-question-mark.svg";

// Each symbol of the vocabulary and the bundled drawing that stands for it.
constexpr std::array<VocabularyEntry, 63> kDrawings{{
    {"magnifyingglass", ":/dz/icons/search.svg"},
    {"barcode.viewfinder", ":/dz/icons/scan-barcode.svg"},
    {"plus", ":/dz/icons/plus.svg"},
    {"minus", ":/dz/icons/minus.svg"},
    {"xmark", ":/dz/icons/x.svg"},
    {"checkmark", ":/dz/icons/check.svg"},
    {"checkmark.circle", ":/dz/icons/circle-check.svg"},
    {"checkmark.circle.fill", ":/dz/icons/circle-check-fill.svg"},
    {"circle", ":/dz/icons/circle.svg"},
    {"list.clipboard", ":/dz/icons/clipboard-list.svg"},
    {"shippingbox", ":/dz/icons/package.svg"},
    {"cart", ":/dz/icons/shopping-cart.svg"},
    {"doc.plaintext", ":/dz/icons/receipt.svg"},
    {"printer", ":/dz/icons/printer.svg"},
    {"square.and.arrow.up", ":/dz/icons/share.svg"},
    {"creditcard", ":/dz/icons/credit-card.svg"},
    {"banknote", ":/dz/icons/banknote.svg"},
    {"phone", ":/dz/icons/phone.svg"},
    {"message", ":/dz/icons/message-circle.svg"},
    {"mappin.and.ellipse", ":/dz/icons/map-pin.svg"},
    {"calendar", ":/dz/icons/calendar.svg"},
    {"clock", ":/dz/icons/clock.svg"},
    {"arrow.clockwise", ":/dz/icons/rotate-cw.svg"},
    {"arrow.left.arrow.right", ":/dz/icons/arrow-left-right.svg"},
    {"icloud.slash", ":/dz/icons/cloud-off.svg"},
    {"cloud", ":/dz/icons/cloud.svg"},
    {"checkmark.icloud", ":/dz/icons/cloud-check.svg"},
    {"chevron.down", ":/dz/icons/chevron-down.svg"},
    {"chevron.left", ":/dz/icons/chevron-left.svg"},
    {"chevron.right", ":/dz/icons/chevron-right.svg"},
    {"ellipsis", ":/dz/icons/ellipsis.svg"},
    {"trash", ":/dz/icons/trash-2.svg"},
    {"storefront", ":/dz/icons/store.svg"},
    {"percent", ":/dz/icons/percent.svg"},
    {"doc.text", ":/dz/icons/file-text.svg"},
    {"exclamationmark.triangle", ":/dz/icons/triangle-alert.svg"},
    {"box.truck", ":/dz/icons/truck.svg"},
    {"tag", ":/dz/icons/tag.svg"},
    {"number", ":/dz/icons/hash.svg"},
    {"pencil", ":/dz/icons/pencil.svg"},
    {"note.text", ":/dz/icons/notepad-text.svg"},
    {"point.topleft.down.to.point.bottomright.curvepath", ":/dz/icons/route.svg"},
    {"building.2", ":/dz/icons/building-2.svg"},
    {"bell", ":/dz/icons/bell.svg"},
    {"gearshape", ":/dz/icons/settings.svg"},
    {"list.bullet", ":/dz/icons/list.svg"},
    {"square.grid.2x2", ":/dz/icons/layout-grid.svg"},
    {"tray", ":/dz/icons/inbox.svg"},
    {"arrow.left", ":/dz/icons/arrow-left.svg"},
    {"person", ":/dz/icons/user.svg"},
    {"iphone", ":/dz/icons/smartphone.svg"},
    {"clock.arrow.circlepath", ":/dz/icons/history.svg"},
    {"lock", ":/dz/icons/lock.svg"},
    {"delete.left", ":/dz/icons/delete.svg"},
    {"faceid", ":/dz/icons/scan-face.svg"},
    {"shield", ":/dz/icons/shield.svg"},
    {"rectangle.portrait.and.arrow.right", ":/dz/icons/log-out.svg"},
    {"camera", ":/dz/icons/camera.svg"},
    {"photo", ":/dz/icons/image.svg"},
    {"chart.bar", ":/dz/icons/chart-column.svg"},
    {"plus.app", ":/dz/icons/square-plus.svg"},
    {"chart.line.uptrend.xyaxis", ":/dz/icons/trending-up.svg"},
    {"square.stack.3d.up", ":/dz/icons/layers.svg"},
}};

// Returns the second field of the first row whose first field equals the key, or the fallback. The
// table is a template parameter because the two arrays differ in length and therefore in type. The
// result refers to the characters the row or the fallback refers to; nothing is copied.
std::string_view symbolOf(const auto& table, std::string_view key, std::string_view fallback) {
  const auto found = std::find_if(table.begin(), table.end(),
                                  [&](const VocabularyEntry& e) { return e.name == key; });
  return found == table.end() ? fallback : found->symbol;
}

// Gathers the name column into an array of its own, at compile time. A span needs its elements
// side by side, and in kVocabulary each name is followed by a symbol. The length comes from
// kVocabulary, so a new row there is picked up here without further edits.
struct NameList {
  std::array<std::string_view, kVocabulary.size()> names{};
  constexpr NameList() {
    for (std::size_t i = 0; i < kVocabulary.size(); ++i) names[i] = kVocabulary[i].name;
  }
};
constexpr NameList kNames;

}  // namespace

std::string_view iconSymbolName(std::string_view name) {
  return symbolOf(kVocabulary, name, kUnknownSymbol);
}

// Expects a symbol, not an icon name: "search" is no key of kDrawings and gives the question mark,
// although "magnifyingglass" finds search.svg.
std::string_view iconResourceForSymbol(std::string_view symbol) {
  return symbolOf(kDrawings, symbol, kUnknownDrawing);
}

// The span points into a constant with static storage, so callers may keep it.
std::span<const std::string_view> iconVocabulary() { return kNames.names; }

}  // namespace dz::ui
