#include "ui/admin/link_tap_bridge.h"

#include <QFile>
#include <QRandomGenerator>

#include <array>
#include <utility>

namespace dz::ui {

LinkTapBridge::LinkTapBridge(Handler handler) : handler_(std::move(handler)) {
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
  // The engine writes an address as it resolves it, leaving some characters a strict reading
  // refuses ("|", "{", "^" in a query): it is read as the engine's own.
  const QString written = message.mid(key_.size() + 1);
  const QUrl url(written, QUrl::TolerantMode);
  if (!url.isValid() || url.isRelative() || !handler_) return;
  handler_(url, written);
}

}  // namespace dz::ui
