/*
 * Takes the bytes of a PDF written by QPdfWriter apart, edits its objects and puts it together
 * again. finishQtPdf drives the work: parse cuts the file into numbered objects, then page sizes,
 * font names and character maps are edited in place, and right-to-left marks are added as new
 * objects. serialise computes every offset afresh at the end, so an edit may change the length of
 * an object. The edits search for the spelling the writer uses and are no general PDF reader. The
 * marks come from rightToLeftMarks, one list per page in page order, made with the scale the page
 * is painted with.
 */
#include "printing/receipt_pdf_fixup.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdio>
#include <map>
#include <string_view>
#include <vector>

#include <QFontMetricsF>
#include <QRegularExpression>

namespace dz::printing {
namespace {

// `offset` is the place in the file that was read. Objects made here carry 0, and serialise works
// out the new places itself.
struct PdfObject {
  int number = 0;
  qsizetype offset = 0;
  QByteArray bytes;  // from "N 0 obj" to the end of "endobj" and its line break
};

// Object numbers run from 0 to size − 1, so `size` is also the first unused number; finishQtPdf
// numbers its new objects from there.
struct ParsedPdf {
  QByteArray header;  // everything before the first object
  std::vector<PdfObject> objects;  // in file order
  int size = 0;        // the entry count of the cross-reference table
  QByteArray trailer;  // from "trailer" up to "startxref"
};

// Reads the integer at `at`, skipping white space first; -1 when there is none.
qint64 readNumber(const QByteArray& bytes, qsizetype& at) {
  while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
  // `at` ends just behind the last digit, so calls can be chained, as parse does for the two
  // numbers that head the table.
  qint64 value = 0;
  const qsizetype start = at;
  while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9') {
    value = value * 10 + (bytes[at] - '0');
    // The bound is tested after each digit, so the next multiplication by ten cannot overflow.
    if (value > (qint64(1) << 40)) return -1;
    ++at;
  }
  return at == start ? -1 : value;
}

// Finds the objects through the cross-reference table, starting from the last "startxref". It
// accepts one classic table whose numbering starts at 0 and gives nullopt for anything else,
// including a cross-reference stream, which does not begin with "xref".
std::optional<ParsedPdf> parse(const QByteArray& pdf) {
  const qsizetype startxref = pdf.lastIndexOf("startxref");
  if (startxref < 0) return std::nullopt;
  qsizetype at = startxref + 9;
  const qint64 xref = readNumber(pdf, at);
  // The table has to stand before the "startxref" that points to it.
  if (xref <= 0 || xref >= startxref || !pdf.mid(xref).startsWith("xref")) return std::nullopt;

  at = xref + 4;
  const qint64 first = readNumber(pdf, at);
  const qint64 count = readNumber(pdf, at);
  if (first != 0 || count < 1) return std::nullopt;
  while (at < pdf.size() && (pdf[at] == '\r' || pdf[at] == '\n')) ++at;

  ParsedPdf parsed;
  parsed.size = static_cast<int>(count);
  std::vector<std::pair<qsizetype, int>> starts;  // offset, object number
  // An entry is exactly 20 bytes, such as "0000000015 00000 n \n": ten digits of offset, five of
  // generation, the letter at index 17 and a two-byte line end. "n" marks an object in use, "f" a
  // free number, which gets no object.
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

  // The table is ordered by object number, not by place. Sorting by offset lets each object end
  // where the next one begins, and the last one at the table.
  std::sort(starts.begin(), starts.end());
  if (starts.empty()) return std::nullopt;
  parsed.header = pdf.left(starts.front().first);
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const qsizetype begin = starts[i].first;
    const qsizetype end = i + 1 < starts.size() ? starts[i + 1].first : xref;
    PdfObject object{starts[i].second, begin, pdf.mid(begin, end - begin)};
    // Proves that the offset leads to the object it claims. Two entries with the same offset fail
    // here too, because the first of them gets an empty span.
    if (!object.bytes.startsWith(QByteArray::number(object.number) + " 0 obj")) {
      return std::nullopt;
    }
    parsed.objects.push_back(std::move(object));
  }
  return parsed;
}

// Objects are written in vector order and their positions noted on the way, so the table matches
// whatever lengths the edits produced. The trailer is copied as it stands; its /Size must already
// agree with `size`.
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
    // A number without an object still needs its row, because a row's position in the table is
    // what gives its number.
    if (found == offsets.end()) {
      out += "0000000000 65535 f \n";
    } else {
      // The format yields the fixed 20 bytes per row that readers count on to jump to an entry.
      std::snprintf(entry, sizeof entry, "%010lld 00000 n \n",
                    static_cast<long long>(found->second));
      out += entry;
    }
  }
  out += parsed.trailer;
  out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  return out;
}

// Sixteen significant digits print a page width such as 226.7716535433071 in full.
QByteArray number(double value) { return QByteArray::number(value, 'g', 16); }

// The value of "/Key N 0 R" in an object, or -1.
int reference(const QByteArray& object, const char* key) {
  // The optional bracket lets the same pattern read a one-element array, as in "/DescendantFonts
  // [7 0 R]", which gives 7. A result of −1 matches no object when it is looked up.
  const QRegularExpression pattern(QStringLiteral("/%1\\s*\\[?\\s*(\\d+)\\s+0\\s+R")
                                       .arg(QString::fromLatin1(key)));
  const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(object));
  return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The name after "/Key /" in an object, or empty.
QByteArray name(const QByteArray& object, const char* key) {
  // The marker includes the slash of the value and exactly one space, so a key followed by a
  // reference or a number gives an empty name.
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

// The key must already be present with a name as its value, since the position found is used
// unchecked. Both calls in finishQtPdf compare against a non-empty name first.
void setName(QByteArray& object, const char* key, const QByteArray& value) {
  const QByteArray old = name(object, key);
  const QByteArray marker = QByteArray("/") + key + " /";
  const qsizetype at = object.indexOf(marker);
  object.replace(at + marker.size(), old.size(), value);
}

// Puts the exact size in place of the box the writer rounded to whole points. An object without a
// box is left as it is.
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
  // Everything outside angle and square brackets is skipped, so "<01> <0041>" gives "01" and
  // "0041". An unclosed "<" ends the reading but keeps the tokens found so far.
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

// Each two bytes form one UTF-16 unit, high byte first: "0041" becomes "A". A character outside
// the basic plane arrives as two units, and a single byte left over is dropped.
QString utf16FromHex(const QByteArray& hex) {
  const QByteArray bytes = QByteArray::fromHex(hex);
  QString text;
  for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
    text += QChar(static_cast<char16_t>((static_cast<unsigned char>(bytes[i]) << 8) |
                                        static_cast<unsigned char>(bytes[i + 1])));
  }
  return text;
}

// The reverse of utf16FromHex: four digits per unit, so surrogate pairs come out as eight.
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
  // Hands the tokens of each section of one kind to `read`. The search resumes at the closing
  // keyword, and a section without one ends the search.
  auto sections = [&](const char* begin, const char* end, auto&& read) {
    for (qsizetype at = cmap.indexOf(begin); at >= 0; at = cmap.indexOf(begin, at)) {
      const qsizetype stop = cmap.indexOf(end, at);
      if (stop < 0) return;
      const qsizetype from = at + qsizetype(std::strlen(begin));
      read(tokens(cmap.mid(from, stop - from)));
      at = stop;
    }
  };
  // Tokens come in pairs of code and text; one left without a partner is ignored.
  sections("beginbfchar", "endbfchar", [&](const std::vector<QByteArray>& t) {
    for (std::size_t i = 0; i + 1 < t.size(); i += 2)
      map[t[i].toUInt(nullptr, 16)] = utf16FromHex(t[i + 1]);
  });
  sections("beginbfrange", "endbfrange", [&](const std::vector<QByteArray>& t) {
    for (std::size_t i = 0; i + 2 < t.size();) {
      const unsigned low = t[i].toUInt(nullptr, 16);
      const unsigned high = t[i + 1].toUInt(nullptr, 16);
      // A reversed range, or one spanning more than 65536 codes, ends the reading of its section.
      // Entries read before it stay.
      if (high < low || high - low > 0xFFFF) return;
      if (t[i + 2] == "[") {
        // The array form gives each code its own text: "<0003> <0004> [<0041> <0062>]" maps 3 to
        // "A" and 4 to "b". Texts beyond the range are skipped up to the closing bracket.
        std::size_t j = i + 3;
        for (unsigned code = low; code <= high && j < t.size() && t[j] != "]"; ++code, ++j)
          map[code] = utf16FromHex(t[j]);
        while (j < t.size() && t[j] != "]") ++j;
        i = j + 1;
      } else {
        // The short form gives the text of the first code and raises its last unit by one per
        // code: "<0003> <0005> <0041>" maps 3, 4 and 5 to "A", "B" and "C".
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
  // Searching for the end from the back and the start from the front encloses the whole stream;
  // the 7 used below is the length of "stream\n".
  const qsizetype streamAt = object.indexOf("stream\n");
  const qsizetype endAt = object.lastIndexOf("endstream");
  if (streamAt < 0 || endAt < streamAt) return;
  const QByteArray dictionary = object.left(streamAt);
  if (dictionary.contains("/Filter")) return;
  const QByteArray cmap = object.mid(streamAt + 7, endAt - streamAt - 7);

  // Sections of either kind may come first. A missing kind counts as the end of the map here and
  // as −1 below, so it never wins the comparison.
  const qsizetype firstSection = std::min<qsizetype>(
      cmap.indexOf("beginbfchar") < 0 ? cmap.size() : cmap.indexOf("beginbfchar"),
      cmap.indexOf("beginbfrange") < 0 ? cmap.size() : cmap.indexOf("beginbfrange"));
  // 9 and 10 are the lengths of the closing keywords, so the position lies just behind the last
  // one.
  const qsizetype lastSection =
      std::max(cmap.lastIndexOf("endbfchar") < 0 ? -1 : cmap.lastIndexOf("endbfchar") + 9,
               cmap.lastIndexOf("endbfrange") < 0 ? -1 : cmap.lastIndexOf("endbfrange") + 10);
  if (firstSection >= cmap.size() || lastSection < 0) return;
  // The count before the first section belongs to it.
  const qsizetype prefixEnd = cmap.lastIndexOf('\n', firstSection) + 1;

  const std::map<unsigned, QString> map = readUnicodeMap(cmap);
  QByteArray sections;
  std::vector<std::pair<unsigned, QString>> entries(map.begin(), map.end());
  // A CMap section may hold at most 100 entries, so 250 codes become sections of 100, 100 and 50.
  // Ranges are written out as single codes, because the edited texts need no longer count upwards.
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
  // What surrounds the sections, such as the code space range, is kept; everything from the first
  // section to the last is replaced.
  const QByteArray rewritten = cmap.left(prefixEnd) + sections + cmap.mid(lastSection);
  // The line break before "endstream" is not part of the stream.
  const qsizetype length = rewritten.size() - (rewritten.endsWith('\n') ? 1 : 0);
  // The dictionary is written anew with just the new length, because the old value no longer fits
  // the stream. The 6 is the length of " 0 obj".
  object = object.left(object.indexOf(" 0 obj") + 6) + "\n<< /Length " +
           QByteArray::number(length) + " >>\nstream\n" + rewritten + object.mid(endAt);
}

// An uncompressed stream object holding `content`.
PdfObject streamObject(int objectNumber, const QByteArray& content) {
  // The length counts `content` alone, not the line break before "endstream".
  return PdfObject{objectNumber, 0,
                   QByteArray::number(objectNumber) + " 0 obj\n<< /Length " +
                       QByteArray::number(content.size()) + " >>\nstream\n" + content +
                       "\nendstream\nendobj\n"};
}

// The font of the right-to-left mark: one glyph (code 1) that draws nothing, advances nothing and
// reads as U+200F. Three objects from `first` on: the font, its glyph and its character map.
std::vector<PdfObject> markFontObjects(int first) {
  const QByteArray font =
      QByteArray::number(first) +
      " 0 obj\n<< /Type /Font /Subtype /Type3 /FontBBox [0 0 0 0]"
      " /FontMatrix [0.001 0 0 0.001 0 0] /CharProcs << /rlm " +
      QByteArray::number(first + 1) +
      " 0 R >> /Encoding << /Type /Encoding /Differences [1 /rlm] >> /FirstChar 1 /LastChar 1"
      " /Widths [0] /Resources << >> /ToUnicode " +
      QByteArray::number(first + 2) + " 0 R >>\nendobj\n";
  // The code space is one byte wide, so the string <01> that addMarks shows is read as a single
  // code.
  const QByteArray unicodeMap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<01> <01>\nendcodespacerange\n"
      "1 beginbfchar\n<01> <200F>\nendbfchar\n"
      "endcmap\nCMapName currentdict /CIDInit /ProcSet findresource pop\nend\nend";
  // The order and the numbers must match the references in the font: its glyph is `first` + 1 and
  // its character map `first` + 2.
  return {PdfObject{first, 0, font}, streamObject(first + 1, "0 0 d0"),
          streamObject(first + 2, unicodeMap)};
}

// The resource name of the mark font in a page's font dictionary.
constexpr const char* kMarkFontName = "DzRightToLeftMark";

// The page objects in page order, from the page tree QPdfWriter writes (one /Pages node).
std::vector<int> pageNumbers(const ParsedPdf& parsed) {
  // The order comes from the /Kids list, as objects may stand in the file in another order: "[4 0
  // R 9 0 R]" gives 4, then 9. The result is empty when no such list is found.
  std::vector<int> pages;
  for (const PdfObject& object : parsed.objects) {
    if (!object.bytes.contains("/Type /Pages")) continue;
    const qsizetype kids = object.bytes.indexOf("/Kids");
    const qsizetype open = kids < 0 ? -1 : object.bytes.indexOf('[', kids);
    const qsizetype close = open < 0 ? -1 : object.bytes.indexOf(']', open);
    if (close < 0) return {};
    static const QRegularExpression reference(QStringLiteral("(\\d+)\\s+0\\s+R"));
    const QString list = QString::fromLatin1(object.bytes.mid(open + 1, close - open - 1));
    for (auto it = reference.globalMatch(list); it.hasNext();)
      pages.push_back(it.next().captured(1).toInt());
    return pages;
  }
  return pages;
}

// Draws `marks` on the page `page`: its contents become [q, its own stream, Q and the marks], so
// the marks are placed in the page's own coordinates whatever the stream leaves set, and its
// fonts gain the mark font. The two new streams take the numbers from `next` on. False when the
// page has no single content stream or no font dictionary of its own object.
bool addMarks(QByteArray& page, QByteArray& resources, int markFont, int next, double pageHeight,
              const std::vector<RightToLeftMark>& marks, std::vector<PdfObject>& added) {
  // A /Contents that is already an array does not match, and the function then fails before it has
  // changed anything.
  static const QRegularExpression contents(QStringLiteral("/Contents\\s+(\\d+)\\s+0\\s+R"));
  const QRegularExpressionMatch match = contents.match(QString::fromLatin1(page));
  const qsizetype fonts = resources.indexOf("/Font <<");
  if (!match.hasMatch() || fonts < 0) return false;
  const QByteArray font = QByteArray("/") + kMarkFontName;
  // Pages that share one resources object get a single entry for the mark font.
  if (!resources.contains(font + " ")) {
    resources.insert(fonts + 8, "\n" + font + " " + QByteArray::number(markFont) + " 0 R");
  }
  // Match positions can serve as byte positions because Latin-1 decoding gives one character per
  // byte. `page` must therefore stay unchanged between the match and this replacement.
  page.replace(match.capturedStart(), match.capturedLength(),
               "/Contents [" + QByteArray::number(next) + " 0 R " + match.captured(1).toLatin1() +
                   " 0 R " + QByteArray::number(next + 1) + " 0 R]");

  // The first Q undoes the q of the stream placed ahead of the page's own, which restores the
  // initial coordinates. "3 Tr" selects invisible text.
  QByteArray text = "Q\nq\nBT\n3 Tr\n";
  for (const RightToLeftMark& mark : marks) {
    // Marks are measured down from the top of the page, PDF coordinates up from the bottom: on a
    // page 842 high, a baseline at 100 is written as 742. Tm sets an absolute position, so no mark
    // depends on the one before it.
    text += font + " " + number(mark.size) + " Tf 1 0 0 1 " + number(mark.baseline.x()) + " " +
            number(pageHeight - mark.baseline.y()) + " Tm <01> Tj\n";
  }
  text += "ET\nQ";
  // These two numbers must be the ones just written around the old stream in /Contents.
  added.push_back(streamObject(next, "q"));
  added.push_back(streamObject(next + 1, text));
  return true;
}

// The trailer with its /Size entry set to `size`.
QByteArray withSize(QByteArray trailer, int size) {
  static const QRegularExpression entry(QStringLiteral("/Size\\s+\\d+"));
  const QRegularExpressionMatch match = entry.match(QString::fromLatin1(trailer));
  if (match.hasMatch()) {
    trailer.replace(match.capturedStart(), match.capturedLength(),
                    "/Size " + QByteArray::number(size));
  }
  return trailer;
}

}  // namespace

// Looks for the last character that counts, passing over combining marks and invisible format
// characters. A letter or digit gives false, while punctuation, a space or a symbol gives true:
// "abc:" is true and "abc 5" false. Text that is empty or has nothing but skipped characters gives
// false.
bool endsWithoutDirection(const QString& text) {
  for (qsizetype i = text.size() - 1; i >= 0; --i) {
    switch (text.at(i).direction()) {
      case QChar::DirNSM:
      case QChar::DirBN:
        continue;
      case QChar::DirL:
      case QChar::DirR:
      case QChar::DirAL:
      case QChar::DirEN:
      case QChar::DirAN:
        return false;
      default:
        return true;
    }
  }
  return false;
}

// Picks the right-to-left text runs whose end has no direction of its own and places a mark at the
// left edge of each, where such a run ends. With a box centred at 300, text 100 wide and a scale
// of 0.5, the edge is 250 and the mark stands at 124.99. Positions are in points from the top
// left.
std::vector<RightToLeftMark> rightToLeftMarks(const DisplayList& list, double scale) {
  std::vector<RightToLeftMark> marks;
  for (const DisplayItem& item : list.items) {
    const auto* run = std::get_if<TextRun>(&item);
    if (!run || run->direction != Qt::RightToLeft || !endsWithoutDirection(run->text)) continue;
    // The run is painted centred in its box, from its top.
    const QFontMetricsF metrics(run->font);
    const double left = run->box.center().x() - metrics.horizontalAdvance(run->text) / 2;
    // A QFont set in points reports a pixel size of −1, so the point size stands in for it.
    const double size =
        run->font.pixelSize() > 0 ? run->font.pixelSize() : run->font.pointSizeF();
    // A hundredth of a point left of the run's last glyph, so that readers that order glyphs by
    // where they stand put the mark before it.
    marks.push_back({QPointF(left * scale - 0.01, (run->box.top() + metrics.ascent()) * scale),
                     size * scale});
  }
  return marks;
}

// Turns the text recorded for a glyph into ordinary letters. A ligature such as U+FEFB becomes lam
// and alef and is then reversed to alef, lam, which is their order from left to right on the page.
QString extractableGlyphText(const QString& text) {
  QString letters;
  for (const QChar c : text) {
    const char16_t unit = c.unicode();
    // These ranges hold the Arabic presentation forms; the second stops short of U+FEFF, which is
    // no letter. Characters outside them are not normalised, so a "²" stays as it is.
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
  // One space, digit or Latin letter among them is enough to keep the order unchanged.
  if (letters.size() > 1 && rightToLeft) std::reverse(letters.begin(), letters.end());
  return letters;
}

// marks[i] belongs to the i-th page, and an empty list leaves that page's content alone. The
// result is nullopt when the document cannot be parsed or when a page that has marks cannot take
// them.
std::optional<QByteArray> finishQtPdf(const QByteArray& pdf, QSizeF pageSize,
                                      const std::vector<std::vector<RightToLeftMark>>& marks) {
  std::optional<ParsedPdf> parsed = parse(pdf);
  if (!parsed) return std::nullopt;
  // The pointers lead into parsed->objects, so nothing may be appended to that vector while they
  // are in use. New objects wait in `added` until the last page is done.
  std::map<int, PdfObject*> byNumber;
  for (PdfObject& object : parsed->objects) byNumber[object.number] = &object;
  auto object = [&](int number) -> QByteArray* {
    const auto found = byNumber.find(number);
    return found == byNumber.end() ? nullptr : &found->second->bytes;
  };

  for (PdfObject& entry : parsed->objects) {
    QByteArray& bytes = entry.bytes;
    // The character after "Page" keeps the page tree node, "/Type /Pages", from matching.
    if (bytes.contains("/Type /Page\n") || bytes.contains("/Type /Page ")) {
      setMediaBox(bytes, pageSize);
    }
    if (!bytes.contains("/Subtype /Type0")) continue;
    QByteArray* cidFont = object(reference(bytes, "DescendantFonts"));
    QByteArray* descriptor = cidFont ? object(reference(*cidFont, "FontDescriptor")) : nullptr;
    if (descriptor) {
      const QByteArray fontName = name(*descriptor, "FontName");
      const QByteArray baseFont = name(bytes, "BaseFont");
      // An embedded subset carries a tag before its name, as in "ABCDEF+Name". Where the
      // descriptor has the tag and the font does not, the font and its descendant take the tagged
      // name, so that all of them agree.
      if (fontName.endsWith("+" + baseFont) && !baseFont.isEmpty()) {
        setName(bytes, "BaseFont", fontName);
        if (name(*cidFont, "BaseFont") == baseFont) setName(*cidFont, "BaseFont", fontName);
      }
    }
    if (QByteArray* unicodeMap = object(reference(bytes, "ToUnicode"))) {
      rewriteUnicodeMap(*unicodeMap);
    }
  }

  if (std::any_of(marks.begin(), marks.end(), [](const auto& page) { return !page.empty(); })) {
    const std::vector<int> pages = pageNumbers(*parsed);
    // With a size of 20, the mark font takes 20 to 22, the first marked page 23 and 24, and the
    // next one 25 and 26. Pages without marks use no numbers.
    const int markFont = parsed->size;
    std::vector<PdfObject> added = markFontObjects(markFont);
    int next = markFont + static_cast<int>(added.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
      if (marks[i].empty()) continue;
      QByteArray* page = i < pages.size() ? object(pages[i]) : nullptr;
      QByteArray* resources = page ? object(reference(*page, "Resources")) : nullptr;
      if (!resources ||
          !addMarks(*page, *resources, markFont, next, pageSize.height(), marks[i], added)) {
        return std::nullopt;
      }
      next += 2;
    }
    // Appending may move the vector's storage, which ends the use of `byNumber` and of `object`.
    for (PdfObject& object : added) parsed->objects.push_back(std::move(object));
    parsed->size = next;
    // The trailer must state the same count as the table that serialise writes.
    parsed->trailer = withSize(parsed->trailer, next);
  }
  return serialise(*parsed);
}

}  // namespace dz::printing
