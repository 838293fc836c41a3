#pragma once
// The names of exported receipt files. Pure; safe from any thread.
#include <cstddef>
#include <string>
#include <string_view>

#include "printing/receipt_data.h"

namespace dz::printing {

// The longest file name, in UTF-8 bytes, that the file systems we write to accept.
inline constexpr std::size_t kMaxReceiptFileNameBytes = 255;

// The name of the thermal PDF: "<tenantSlug>-<order number>.pdf" when the receipt has a
// non-empty order number (spaces count), otherwise "إيصال <shop name> <date>.pdf", the shop
// name and its space only when there is a shop name. The part before ".pdf" is made safe as one
// file name: every ".." becomes "-", then every "/" and ":" becomes "-", then NUL characters
// are removed. A name longer than kMaxReceiptFileNameBytes loses the tail of the order number
// or shop name, whole characters at a time, so the name keeps its date and ending.
std::string receiptFileName(const ReceiptData& data, std::string_view tenantSlug);

// The name of the A4 PDF: the same with "-A4.pdf" as its ending.
std::string a4ReceiptFileName(const ReceiptData& data, std::string_view tenantSlug);

}  // namespace dz::printing
