#include "printing/receipt_file_name.h"

#include <algorithm>
#include <cstdint>

#include "model/utf8_clamp.h"

namespace dz::printing {
namespace {

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// One path component that cannot climb out of or into another folder.
std::string sanitized(std::string name) {
  replaceAll(name, "..", "-");
  replaceAll(name, "/", "-");
  replaceAll(name, ":", "-");
  std::erase(name, '\0');
  return name;
}

// The name is made safe before its ending is added, so a stem ending in "." cannot turn the
// ".pdf" into "-pdf".
std::string fileName(const ReceiptData& data, std::string_view tenantSlug,
                     std::string_view ending) {
  std::string prefix;
  std::string variable;  // the part shortened when the name is too long
  std::string suffix;
  if (data.orderNumber && !data.orderNumber->empty()) {
    prefix.append(tenantSlug).append("-");
    variable = *data.orderNumber;
  } else {
    prefix = "إيصال";
    if (!data.shopName.empty()) {
      prefix += ' ';
      variable = data.shopName;
    }
    suffix = " " + data.dateText;
  }

  const auto budget = static_cast<std::int64_t>(kMaxReceiptFileNameBytes - ending.size());
  std::string stem = sanitized(prefix + variable + suffix);
  while (static_cast<std::int64_t>(stem.size()) > budget && !variable.empty()) {
    const auto excess = static_cast<std::int64_t>(stem.size()) - budget;
    variable = model::clampToUTF8Bytes(variable, static_cast<std::int64_t>(variable.size()) - excess);
    stem = sanitized(prefix + variable + suffix);
  }
  if (static_cast<std::int64_t>(stem.size()) > budget) stem = model::clampToUTF8Bytes(stem, budget);
  return stem.append(ending);
}

}  // namespace

std::string receiptFileName(const ReceiptData& data, std::string_view tenantSlug) {
  return fileName(data, tenantSlug, ".pdf");
}

std::string a4ReceiptFileName(const ReceiptData& data, std::string_view tenantSlug) {
  return fileName(data, tenantSlug, "-A4.pdf");
}

}  // namespace dz::printing
