#include "ui/admin/link_tap_bridge.h"

#include <QFile>
#include <QList>
#include <QRandomGenerator>
#include <QStringView>

#include <algorithm>
#include <array>
#include <optional>
#include <utility>

namespace dz::ui {
namespace {

// The text after `kind` and a space in `report`, or nullopt when the report is not of that kind or
// has nothing after it.
std::optional<QStringView> after(QStringView report, QStringView kind) {
  if (report.size() <= kind.size() + 1 || !report.startsWith(kind) ||
      report.at(kind.size()) != QLatin1Char(' ')) {
    return std::nullopt;
  }
  return report.mid(kind.size() + 1);
}

// `text` as an absolute address, or nullopt when it is none. The engine writes an address as it
// resolves it, leaving some characters a strict reading refuses ("|", "{", "^" in a query): it
// is read as the engine's own.
std::optional<QString> addressOf(QStringView text) {
  const QString written = text.toString();
  const QUrl url(written, QUrl::TolerantMode);
  if (!url.isValid() || url.isRelative()) return std::nullopt;
  return written;
}

// Whether `token` is one the page half makes: 1 to 64 letters, digits, "." or "-".
bool isToken(QStringView token) {
  if (token.isEmpty() || token.size() > 64) return false;
  return std::all_of(token.begin(), token.end(), [](QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
           c == QLatin1Char('-');
  });
}

// The token at the start of `text` and what follows the space after it (empty when nothing
// does), or nullopt when it starts with no token.
std::optional<std::pair<QString, QStringView>> tokenAndRest(QStringView text) {
  const qsizetype space = text.indexOf(QLatin1Char(' '));
  const QStringView token = space < 0 ? text : text.left(space);
  if (!isToken(token)) return std::nullopt;
  return std::pair{token.toString(), space < 0 ? QStringView() : text.mid(space + 1)};
}

// `text` as a whole number below 1000, or nullopt.
std::optional<int> countOf(QStringView text) {
  if (text.isEmpty() || text.size() > 3) return std::nullopt;
  int count = 0;
  for (const QChar c : text) {
    if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    count = count * 10 + (c.unicode() - u'0');
  }
  return count;
}

// `text` as a time: digits, and a fraction after a ".", or nullopt.
std::optional<double> timeOf(QStringView text) {
  const qsizetype point = text.indexOf(QLatin1Char('.'));
  const QStringView whole = point < 0 ? text : text.left(point);
  const QStringView fraction = point < 0 ? QStringView() : text.mid(point + 1);
  const auto digits = [](QStringView part) {
    return std::all_of(part.begin(), part.end(), [](QChar c) {
      return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    });
  };
  if (whole.isEmpty() || whole.size() > 16 || !digits(whole) || !digits(fraction) ||
      (point >= 0 && fraction.isEmpty())) {
    return std::nullopt;
  }
  return text.toDouble();
}

// A click report's text after its kind: "<token or -> <count> <pressed at> <released at>", then
// " <address>" when it activated a link; nullopt when malformed.
std::optional<LinkClick> clickOf(QStringView text) {
  const QList<QStringView> parts = text.split(QLatin1Char(' '));
  if (parts.size() < 4) return std::nullopt;
  LinkClick click;
  if (parts[0] != u"-") {
    if (!isToken(parts[0])) return std::nullopt;
    click.press = parts[0].toString();
  }
  const auto count = countOf(parts[1]);
  const auto pressedAt = timeOf(parts[2]);
  const auto releasedAt = timeOf(parts[3]);
  if (!count || !pressedAt || !releasedAt) return std::nullopt;
  click.count = *count;
  click.pressedAt = *pressedAt;
  click.releasedAt = *releasedAt;
  if (parts.size() > 4) {
    // The address is the rest, whatever it holds.
    const qsizetype at = parts[4].data() - text.data();
    const auto address = addressOf(text.mid(at));
    if (!address) return std::nullopt;
    click.written = *address;
    click.link = QUrl(*address, QUrl::TolerantMode);
  }
  return click;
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
  if (const auto press = after(report, u"press")) {
    const auto named = tokenAndRest(*press);
    if (!named || !named->second.isEmpty()) return;
    if (handlers_.pressBegun) handlers_.pressBegun(named->first);
  } else if (const auto handled = after(report, u"handled")) {
    const auto named = tokenAndRest(*handled);
    if (!named || !named->second.isEmpty()) return;
    if (handlers_.pressHandled) handlers_.pressHandled(named->first);
  } else if (const auto clickText = after(report, u"click")) {
    const auto click = clickOf(*clickText);
    if (click && handlers_.clicked) handlers_.clicked(*click);
  } else if (const auto document = after(report, u"document")) {
    const auto address = addressOf(*document);
    if (address && handlers_.documentMade) {
      handlers_.documentMade(QUrl(*address, QUrl::TolerantMode));
    }
  }
}

}  // namespace dz::ui
