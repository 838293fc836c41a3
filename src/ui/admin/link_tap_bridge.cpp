#include "ui/admin/link_tap_bridge.h"

#include <QFile>
#include <QRandomGenerator>
#include <QStringView>

#include <array>
#include <optional>
#include <utility>

namespace dz::ui {
namespace {

// The absolute address after `kind` and a space in `report`, or nullopt when the report is not of
// that kind or carries no valid absolute address. The engine writes an address as it resolves it,
// leaving some characters a strict reading refuses ("|", "{", "^" in a query): it is read as the
// engine's own.
std::optional<QString> addressOf(QStringView report, QStringView kind) {
  if (report.size() <= kind.size() + 1 || !report.startsWith(kind) ||
      report.at(kind.size()) != QLatin1Char(' ')) {
    return std::nullopt;
  }
  const QString written = report.mid(kind.size() + 1).toString();
  const QUrl url(written, QUrl::TolerantMode);
  if (!url.isValid() || url.isRelative()) return std::nullopt;
  return written;
}

}  // namespace

LinkTapBridge::LinkTapBridge(Handlers handlers) : handlers_(std::move(handlers)) {
  // 128 bits from the system's generator, as hexadecimal text: nothing a page could guess.
  std::array<quint32, 4> words{};
  QRandomGenerator::system()->fillRange(words.data(), words.size());
  for (const quint32 word : words) key_ += QStringLiteral("%1").arg(word, 8, 16, QLatin1Char('0'));
}

QString LinkTapBridge::pageScript() const {
  QFile file(QStringLiteral(":/dz/admin/link_tap_page.js"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(file.readAll()).replace(QStringLiteral("@LINK_REPORT_KEY@"), key_);
}

void LinkTapBridge::consoleMessage(const QString& message) const {
  if (message.size() <= key_.size() || !message.startsWith(key_) ||
      message.at(key_.size()) != QLatin1Char(' ')) {
    return;
  }
  const QStringView report = QStringView(message).mid(key_.size() + 1);
  if (report == QLatin1String("handled")) {
    if (handlers_.pressHandled) handlers_.pressHandled();
  } else if (const auto link = addressOf(report, u"link")) {
    if (handlers_.linkTapped) handlers_.linkTapped(QUrl(*link, QUrl::TolerantMode), *link);
  } else if (const auto document = addressOf(report, u"document")) {
    if (handlers_.documentMade) handlers_.documentMade(QUrl(*document, QUrl::TolerantMode));
  }
}

}  // namespace dz::ui
