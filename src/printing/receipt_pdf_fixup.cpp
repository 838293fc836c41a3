#include "printing/receipt_pdf_fixup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include <QRegularExpression>

namespace dz::printing {
namespace {

struct PdfObject {
  int number = 0;
  qsizetype offset = 0;
  QByteArray bytes;  // from "N 0 obj" to the end of "endobj" and its line break
};

struct ParsedPdf {
  QByteArray header;  // everything before the first object
  std::vector<PdfObject> objects;  // in file order
  int size = 0;        // the entry count of the cross-reference table
  QByteArray trailer;  // from "trailer" up to "startxref"
};

// Reads the integer at `at`, skipping white space first; -1 when there is none.
qint64 readNumber(const QByteArray& bytes, qsizetype& at) {
  while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  qint64 value = 0;
  const qsizetype start = at;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    value = value * 10 + (bytes[at] - '0');
    if (value > (qint64(1) << 40)) return -1;
    ++at;
  }
  return at == start ? -1 : value;
}

std::optional<ParsedPdf> parse(const QByteArray& pdf) {
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  if (startxref < 0) return std::nullopt;
  qsizetype at = startxref + 9;
  const qint64 xref = readNumber(pdf, at);
  if (xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref")) return std::nullopt;

  at = xref + 4;
  const qint64 first = readNumber(pdf, at);
  const qint64 count = readNumber(pdf, at);
  if (first != 0 || count < 1) return std::nullopt;
  while (at < pdf.size() && (pdf[at] == '\r' || pdf[at] == '\n')) ++at;

  ParsedPdf parsed;
  parsed.size = static_cast<int>(count);
  std::vector<std::pair<qsizetype, int>> starts;  // offset, object number
  for (qint64 n = 0; n < count; ++n, at += 20) {
    if (at + 20 > pdf.size()) return std::nullopt;
    const QByteArray entry = pdf.mid(at, 20);
    if (entry.size() != 20 || (entry[17] != 'n' && entry[17] != 'f')) return std::nullopt;
    if (entry[17] == 'f') continue;
    qsizetype cursor = 0;
    const qint64 offset = readNumber(entry, cursor);
    if (offset <= 0 || offset >= xref) return std::nullopt;
    starts.emplace_back(offset, static_cast<int>(n));
  }
  const qsizetype trailer = pdf.indexOf("trailer", at);
  if (trailer < 0 || trailer > startxref) return std::nullopt;
  parsed.trailer = pdf.mid(trailer, startxref - trailer);

  std::sort(starts.begin(), starts.end());
  if (starts.empty()) return std::nullopt;
  parsed.header = pdf.left(starts.front().first);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const qsizetype begin = starts[i].first;
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1].first : xref;
    PdfObject object{starts[i].second, begin, pdf.mid(begin, end - begin)};
    if (!object.bytes.startsWith(QByteArray::number(object.number) + " 0 obj")) {
      return std::nullopt;
    }
    parsed.objects.push_back(std::move(object));
  }
  return parsed;
}

QByteArray serialise(const ParsedPdf& parsed) {
  QByteArray out = parsed.header;
  std::map<int, qsizetype> offsets;
  for (const PdfObject& object : parsed.objects) {
    offsets[object.number] = out.size();
    out += object.bytes;
  }
  const qsizetype xref = out.size();
  out += "xref\n0 " + QByteArray::number(parsed.size) + "\n";
  char entry[32];
  for (int n = 0; n < parsed.size; ++n) {
    const auto found = offsets.find(n);
    if (found == offsets.end()) {
      out += "0000000000 65535 f \n";
    } else {
      std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                    static_cast<long long>(found->second));
      out += entry;
    }
  }
  out += parsed.trailer;
  out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return out;
}

QByteArray number(double value) { return QByteArray::number(value, 'g', 16); }

// The value of "/Key N 0 R" in an object, or -1.
int reference(const QByteArray& object, const char* key) {
  const QRegularExpression pattern(QStringLiteral("/%1\\s*\\[?\\s*(\\d+)\\s+0\\s+R")
                                       .arg(QString::fromLatin1(key)));
  const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(object));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The name after "/Key /" in an object, or empty.
QByteArray name(const QByteArray& object, const char* key) {
  const QByteArray marker = QByteArray("/") + key + " /";
  const qsizetype at = object.indexOf(marker);
  if (at < 0) return {};
  qsizetype end = at + marker.size();
  while (end < object.size() && !std::isspace(static_cast<unsigned char>(object[end])) &&
         object[end] != '/' && object[end] != '>' && object[end] != '[') {
    ++end;
  }
  return object.mid(at + marker.size(), end - at - marker.size());
}

void setName(QByteArray& object, const char* key, const QByteArray& value) {
  const QByteArray old = name(object, key);
  const QByteArray marker = QByteArray("/") + key + " /";
  const qsizetype at = object.indexOf(marker);
  object.replace(at + marker.size(), old.size(), value);
}

void setMediaBox(QByteArray& object, QSizeF size) {
  const qsizetype at = object.indexOf("/MediaBox [");
  if (at < 0) return;
  const qsizetype end = object.indexOf(']', at);
  if (end < 0) return;
  object.replace(at, end + 1 - at,
                 "/MediaBox [0 0 " + number(size.width()) + " " + number(size.height()) + "]");
}

// Hex strings of a character map section, in order; "[" and "]" as their own tokens.
std::vector<QByteArray> tokens(const QByteArray& section) {
  std::vector<QByteArray> found;
  for (qsizetype at = 0; at < section.size(); ++at) {
    const char c = section[at];
    if (c == '[' || c == ']') {
      found.emplace_back(1, c);
    } else if (c == '<') {
      const qsizetype end = section.indexOf('>', at);
      if (end < 0) break;
      found.push_back(section.mid(at + 1, end - at - 1));
      at = end;
    }
  }
  return found;
}

QString utf16FromHex(const QByteArray& hex) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  QString text;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    text += QChar(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                        static_cast<unsigned char>(bytes[i + 1])));
  }
  return text;
}

QByteArray hexFromUtf16(const QString& text) {
  QByteArray hex;
  char unit[8];
  for (const QChar c : text) {
    std::snprintf(unit, sizeof unit, "%04X", static_cast<unsigned>(c.unicode()));
    hex += unit;
  }
  return hex;
}

// Reads the "beginbfchar" and "beginbfrange" sections of a ToUnicode map into code → text.
std::map<unsigned, QString> readUnicodeMap(const QByteArray& cmap) {
  std::map<unsigned, QString> map;
  auto sections = [&](const char* begin, const char* end, auto&& read) {
    for (qsizetype at = cmap.indexOf(begin); at >= 0; at = cmap.indexOf(begin, at)) {
      const qsizetype stop = cmap.indexOf(end, at);
      if (stop < 0) return;
      const qsizetype from = at + qsizetype(std::strlen(begin));
      read(tokens(cmap.mid(from, stop - from)));
      at = stop;
    }
  };
  sections("beginbfchar", "endbfchar", [&](const std::vector<QByteArray>& t) {
    for (std::size_t i = 0; i + 1 < t.size(); i += 2)
      map[t[i].toUInt(nullptr, 16)] = utf16FromHex(t[i + 1]);
  });
  sections("beginbfrange", "endbfrange", [&](const std::vector<QByteArray>& t) {
    for (std::size_t i = 0; i + 2 < t.size();) {
      const unsigned low = t[i].toUInt(nullptr, 16);
      const unsigned high = t[i + 1].toUInt(nullptr, 16);
      if (high < low || high - low > 0xFFFF) return;
      if (t[i + 2] == "[") {
        std::size_t j = i + 3;
        for (unsigned code = low; code <= high && j < t.size() && t[j] != "]"; ++code, ++j)
          map[code] = utf16FromHex(t[j]);
        while (j < t.size() && t[j] != "]") ++j;
        i = j + 1;
      } else {
        QString text = utf16FromHex(t[i + 2]);
        for (unsigned code = low; code <= high && !text.isEmpty(); ++code) {
          map[code] = text;
          text.back() = QChar(static_cast<char16_t>(text.back().unicode() + 1));
        }
        i += 3;
      }
    }
  });
  return map;
}

// The ToUnicode stream object rewritten with extractable texts; unchanged when it is compressed
// or holds no map.
void rewriteUnicodeMap(QByteArray& object) {
  const qsizetype streamAt = object.indexOf("stream\n");
  const qsizetype endAt = object.lastIndexOf("endstream");
  if (streamAt < 0 || endAt < streamAt) return;
  const QByteArray dictionary = object.left(streamAt);
  if (dictionary.contains("/Filter")) return;
  const QByteArray cmap = object.mid(streamAt + 7, endAt - streamAt - 7);

  const qsizetype firstSection = std::min<qsizetype>(
      cmap.indexOf("beginbfchar") < 0 ? cmap.size() : cmap.indexOf("beginbfchar"),
      cmap.indexOf("beginbfrange") < 0 ? cmap.size() : cmap.indexOf("beginbfrange"));
  const qsizetype lastSection =
      std::max(cmap.lastIndexOf("endbfchar") < 0 ? -1 : cmap.lastIndexOf("endbfchar") + 9,
               cmap.lastIndexOf("endbfrange") < 0 ? -1 : cmap.lastIndexOf("endbfrange") + 10);
  if (firstSection >= cmap.size() || lastSection < 0) return;
  // The count before the first section belongs to it.
  const qsizetype prefixEnd = cmap.lastIndexOf('\n', firstSection) + 1;

  const std::map<unsigned, QString> map = readUnicodeMap(cmap);
  QByteArray sections;
  std::vector<std::pair<unsigned, QString>> entries(map.begin(), map.end());
  for (std::size_t start = 0; start < entries.size(); start += 100) {
    const std::size_t end = std::min(entries.size(), start + 100);
    sections += QByteArray::number(qulonglong(end - start)) + " beginbfchar\n";
    char code[16];
    for (std::size_t i = start; i < end; ++i) {
      std::snprintf(code, sizeof code, "<%04X> <", entries[i].first);
      sections += code + hexFromUtf16(extractableGlyphText(entries[i].second)) + ">\n";
    }
    sections += "endbfchar";
    if (end < entries.size()) sections += '\n';
  }
  const QByteArray rewritten = cmap.left(prefixEnd) + sections + cmap.mid(lastSection);
  // The line break before "endstream" is not part of the stream.
  const qsizetype length = rewritten.size() - (rewritten.endsWith('\n') ? 1 : 0);
  object = object.left(object.indexOf(" 0 obj") + 6) + "\n<< /Length " +
           QByteArray::number(length) + " >>\nstream\n" + rewritten + object.mid(endAt);
}

}  // namespace

QString extractableGlyphText(const QString& text) {
  QString letters;
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    if ((unit >= 0xFB50 && unit <= 0xFDFF) || (unit >= 0xFE70 && unit <= 0xFEFE)) {
      letters += QString(c).normalized(QString::NormalizationForm_KC);
    } else if (unit >= 0x09 && unit <= 0x0D) {
      letters += QLatin1Char(' ');
    } else {
      letters += c;
    }
  }
  const bool rightToLeft = std::all_of(letters.begin(), letters.end(), [](QChar c) {
    return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
  });
  if (letters.size() > 1 && rightToLeft) std::reverse(letters.begin(), letters.end());
  return letters;
}

std::optional<QByteArray> finishQtPdf(const QByteArray& pdf, QSizeF pageSize) {
  std::optional<ParsedPdf> parsed = parse(pdf);
  if (!parsed) return std::nullopt;
  std::map<int, PdfObject*> byNumber;
  for (PdfObject& object : parsed->objects) byNumber[object.number] = &object;
  auto object = [&](int number) -> QByteArray* {
    const auto found = byNumber.find(number);
    return found == byNumber.end() ? nullptr : &found->second->bytes;
  };

  for (PdfObject& entry : parsed->objects) {
    QByteArray& bytes = entry.bytes;
    if (bytes.contains("/Type /Page\n") || bytes.contains("/Type /Page ")) {
      setMediaBox(bytes, pageSize);
    }
    if (!bytes.contains("/Subtype /Type0")) continue;
    QByteArray* cidFont = object(reference(bytes, "DescendantFonts"));
    QByteArray* descriptor = cidFont ? object(reference(*cidFont, "FontDescriptor")) : nullptr;
    if (descriptor) {
      const QByteArray fontName = name(*descriptor, "FontName");
      const QByteArray baseFont = name(bytes, "BaseFont");
      if (fontName.endsWith("+" + baseFont) && !baseFont.isEmpty()) {
        setName(bytes, "BaseFont", fontName);
        if (name(*cidFont, "BaseFont") == baseFont) setName(*cidFont, "BaseFont", fontName);
      }
    }
    if (QByteArray* unicodeMap = object(reference(bytes, "ToUnicode"))) {
      rewriteUnicodeMap(*unicodeMap);
    }
  }
  return serialise(*parsed);
}

}  // namespace dz::printing
