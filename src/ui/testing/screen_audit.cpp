#include "ui/testing/screen_audit.h"

#include "ui/testing/drawn_text.h"

#include "model/number_format.h"
#include "ui/kit/view_kit.h"

#include <QColor>
#include <QFont>
#include <QFontInfo>
#include <QImage>
#include <QJSValue>
#include <QLineF>
#include <QMetaObject>
#include <QQmlContext>
#include <QQmlListReference>
#include <QQmlProperty>
#include <QQuickItem>
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace dz::ui::testing {

namespace {

using audit_rules::kSlack;

// The widest margin a row keeps at its leading side only (a separator's inset, a list's padding).
constexpr double kLeadingInset = 24.0;

// Qt's enum values as QML reads them (Text.AlignLeft ..., Qt.RightToLeft).
constexpr int kAlignLeft = 0x1;
constexpr int kAlignRight = 0x2;
constexpr int kRightToLeft = 1;

// The type an item was declared as: its QML type's name, or the Qt Quick class without its
// prefix ("Text", "Rectangle").
QString typeName(const QObject* object) {
  QString name = QString::fromLatin1(object->metaObject()->className());
  const int qmlType = name.indexOf(QLatin1String("_QML"));
  if (qmlType > 0) name.truncate(qmlType);
  if (name.startsWith(QLatin1String("QQuick"))) name.remove(0, 6);
  return name;
}

// True when `object`'s class, or one it derives from, is a QML type with one of `names`.
bool isOneOf(const QObject* object, std::initializer_list<const char*> names) {
  for (const QMetaObject* meta = object->metaObject(); meta != nullptr; meta = meta->superClass()) {
    const QLatin1String className(meta->className());
    for (const char* name : names) {
      const QLatin1String wanted(name);
      if (className == wanted) return true;
      if (className.startsWith(wanted) && className.size() > wanted.size() &&
          className.at(wanted.size()) == QLatin1Char('_')) {
        return true;
      }
    }
  }
  return false;
}

bool isText(const QQuickItem* item) { return item->inherits("QQuickText"); }
bool isRectangle(const QQuickItem* item) { return item->inherits("QQuickRectangle"); }
bool isFlickable(const QQuickItem* item) { return item->inherits("QQuickFlickable"); }

// A Rectangle filled with a gradient draws that, not its colour.
bool hasGradient(const QQuickItem* rectangle) {
  const QVariant gradient = rectangle->property("gradient");
  if (!gradient.isValid()) return false;
  if (gradient.canConvert<QJSValue>()) {
    const QJSValue value = gradient.value<QJSValue>();
    return !value.isUndefined() && !value.isNull();
  }
  return gradient.value<QObject*>() != nullptr;
}

// What a row of a list is tapped or typed into by: a button or a field, not a tap area behind
// what it holds.
bool isRowControl(const QQuickItem* item) {
  if (!item->isEnabled() || item->width() <= 0 || item->height() <= 0) return false;
  if (isOneOf(item, {"QQuickAbstractButton"})) return true;
  if (isOneOf(item, {"QQuickTextInput", "QQuickTextEdit"})) {
    return !item->property("readOnly").toBool();
  }
  return false;
}

// The layers laid over a screen on purpose: what they cover is meant to be covered.
bool isPresentation(const QQuickItem* item) {
  return isOneOf(item, {"FullScreenPage", "BottomSheet", "SideDrawer", "ModalScrim", "Popover",
                        "ConfirmDialog", "QQuickPopupItem", "QQuickOverlay",
                        // the app's own layers: the cart page over the catalogue, the floating
                        // cart button, toasts, the shell's menu, popover and dialogs
                        "CartPage", "FloatingCartButton", "ToastStack", "ContextMenuCard",
                        "ShellPopover", "ShellConfirmDialog", "WipeOverlay"});
}

double number(const QObject* object, const char* name) { return object->property(name).toDouble(); }

QColor colorOf(const QObject* object, const char* name) {
  return object->property(name).value<QColor>();
}

// The width of a Rectangle's drawn border, 0 for none. Qt draws none until the border's width
// or colour is set, yet reports its default (1, black) all the same: that pair counts as unset.
double borderWidth(const QQuickItem* rectangle) {
  const auto* border = rectangle->property("border").value<QObject*>();
  if (border == nullptr) return 0;
  const QColor color = colorOf(border, "color");
  const double width = number(border, "width");
  if (color.alpha() == 0 || width <= 0) return 0;
  if (width == 1 && color == QColor(Qt::black)) return 0;
  return width;
}

// A text made of digits, separators, signs and currency symbols only: an amount or a count, which
// a column of them may line up by its last digit in either direction.
bool isNumber(const QString& text) {
  bool digits = false;
  for (const QChar ch : text) {
    if (ch.isLetter()) return false;
    digits = digits || ch.isDigit();
  }
  return digits;
}

// A text that says it is a left-to-right run (it begins with a left-to-right mark, as the kit's
// Num and Money and the quick-amount chips draw).
bool isLeftToRightRun(const QString& text) { return text.startsWith(QChar(0x200E)); }

bool hasStrongRightToLeft(const QString& text) {
  for (const QChar ch : text) {
    const QChar::Direction direction = ch.direction();
    if (direction == QChar::DirR || direction == QChar::DirAL) return true;
  }
  return false;
}

// Whether a Flickable scrolls sideways and up and down, as Flickable decides it: by its
// flickableDirection, or when that is automatic, by content of another size than itself.
std::pair<bool, bool> scrollsAlong(const QQuickItem* flickable) {
  const int direction = flickable->property("flickableDirection").toInt();
  constexpr int kHorizontalFlick = 0x1;
  constexpr int kVerticalFlick = 0x2;
  constexpr int kAutoFlickIfNeeded = 0xc;
  if (direction != 0 && direction != kAutoFlickIfNeeded) {
    return {(direction & kHorizontalFlick) != 0, (direction & kVerticalFlick) != 0};
  }
  double contentWidth = number(flickable, "contentWidth");
  double contentHeight = number(flickable, "contentHeight");
  if (contentWidth < 0) contentWidth = flickable->width();
  if (contentHeight < 0) contentHeight = flickable->height();
  if (direction == kAutoFlickIfNeeded) {
    return {contentWidth > flickable->width() + 0.5, contentHeight > flickable->height() + 0.5};
  }
  return {std::abs(contentWidth - flickable->width()) > 0.5,
          std::abs(contentHeight - flickable->height()) > 0.5};
}

// Whether `item` lays its children out right to left; nothing for an item that lays out none.
// Positioners and views say so in `effectiveLayoutDirection`. Qt Quick Layouts have only their
// own `layoutDirection`, which LayoutMirroring (set on them or inherited) turns round: read it
// through the attached property, which answers the mirroring in effect, not only one set here.
std::optional<bool> laysOutRightToLeft(const QQuickItem* item) {
  const QVariant effective = item->property("effectiveLayoutDirection");
  if (effective.isValid()) return effective.toInt() == kRightToLeft;
  if (!isOneOf(item, {"QQuickRowLayout", "QQuickGridLayout"})) return std::nullopt;
  const bool own = item->property("layoutDirection").toInt() == kRightToLeft;
  const QQmlProperty mirroring(const_cast<QQuickItem*>(item), QStringLiteral("LayoutMirroring.enabled"),
                               qmlContext(item));
  return mirroring.isValid() && mirroring.read().toBool() ? !own : own;
}

QString sceneText(const QRectF& rect) {
  return QStringLiteral("[%1,%2 %3x%4]")
      .arg(rect.x(), 0, 'f', 0)
      .arg(rect.y(), 0, 'f', 0)
      .arg(rect.width(), 0, 'f', 0)
      .arg(rect.height(), 0, 'f', 0);
}

struct Node {
  QQuickItem* item = nullptr;
  QRectF scene;         // the item's bounds in the window
  QRectF visibleArea;   // the part its clipping ancestors (Flickables included) let show
  QRectF hardClip;      // what cuts it: clipping ancestors, and a Flickable across the way it
                        // does not scroll
  QRectF scrollArea;    // the part its clipping ancestors let show, a Flickable only along the
                        // way it scrolls
  double opacity = 1;   // its effective opacity
  int paintOrder = 0;   // later paints over earlier
  QQuickItem* presentation = nullptr;  // the presentation it belongs to, if any
  QQuickItem* scroller = nullptr;      // the innermost Flickable whose content it is
  QRectF innerClip;     // what the clipping ancestors inside that Flickable's content (or inside
                        // the window, for an item in none) let show
  bool rightToLeft = false;  // its leading edge is the right: the window's direction, unless
                             // it lies in a part laid out one way by design
                             // (`alwaysRightToLeft`, `alwaysLeftToRight` on that part's root)
};

class Audit {
 public:
  Audit(QQuickWindow& window, Qt::LayoutDirection direction, QImage drawn)
      : window_(QRectF(0, 0, window.width(), window.height())),
        rightToLeft_(direction == Qt::RightToLeft),
        drawn_(std::move(drawn)),
        currency_(ViewKit::instance().currency()),
        decimals_(ViewKit::instance().currencyDecimals()) {
    QQuickItem* root = window.contentItem();
    findPopups(root);
    const QRectF unbounded(-1e6, -1e6, 2e6, 2e6);  // the window itself does not clip here
    visit(root, unbounded, unbounded, unbounded, unbounded, 1.0, nullptr, nullptr, rightToLeft_);
  }

  QList<AuditFinding> run() {
    for (const Node& node : nodes_) {
      if (isText(node.item)) checkText(node);
      checkOutside(node);
      if (!isText(node.item)) checkCut(node);
      if (isText(node.item) || node.item->inherits("QQuickTextEdit")) checkTextAlignment(node);
      checkContent(node);
      checkOrder(node);
      checkUnreachable(node);
      if (isText(node.item)) {
        checkCardBorder(node);
        checkAmount(node);
        checkFormatted(node);
      }
      checkChevron(node);
      if (node.rightToLeft) {
        checkColumn(node);
        checkFlickable(node);
        checkUnmirrored(node);
      } else {
        checkMirrored(node);
      }
    }
    for (const Node& node : nodes_) {
      if (isFlickable(node.item)) checkContentEnds(node);
      checkKitAmount(node);  // after its own text was read (checkFormatted)
    }
    checkCovered();
    checkUnderPinnedCovers();
    checkOverlap();
    checkControls();
    checkReadable();
    return findings_;
  }

 private:
  void visit(QQuickItem* item, QRectF visibleArea, QRectF hardClip, QRectF scrollArea,
             QRectF innerClip, double opacity, QQuickItem* presentation, QQuickItem* scroller,
             bool rightToLeft) {
    if (!item->isVisible() || item->opacity() <= 0.001) return;
    // A popup lies in the window's overlay, away from what opened it: it is laid out in its
    // opener's direction (a menu of a sheet laid out right to left by design is right to left).
    if (const auto opener = openers_.find(item); opener != openers_.end()) {
      rightToLeft = laidOutRightToLeft(opener->second);
    }
    if (item->property("alwaysRightToLeft").toBool()) rightToLeft = true;
    if (item->property("alwaysLeftToRight").toBool()) rightToLeft = false;
    Node node;
    node.item = item;
    node.scene = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    node.visibleArea = visibleArea;
    node.hardClip = hardClip;
    node.scrollArea = scrollArea;
    node.opacity = opacity * item->opacity();
    node.presentation = isPresentation(item) ? item : presentation;
    node.scroller = scroller;
    node.innerClip = innerClip;
    node.rightToLeft = rightToLeft;
    const std::size_t index = nodes_.size();
    nodes_.push_back(node);

    QRectF childArea = visibleArea;
    QRectF childClip = hardClip;
    QRectF childScroll = scrollArea;
    QRectF childInner = innerClip;
    if (isFlickable(item)) {
      childInner = QRectF(-1e6, -1e6, 2e6, 2e6);
    } else if (item->clip()) {
      childInner = childInner.intersected(node.scene);
    }
    if (item->clip() || isFlickable(item)) childArea = childArea.intersected(node.scene);
    if (item->clip() && !isFlickable(item)) {
      childClip = childClip.intersected(node.scene);
      childScroll = childScroll.intersected(node.scene);
    }
    if (isFlickable(item)) {
      // A Flickable's clip is scrolling along the way it scrolls and cutting across it: what
      // its sides cut off on a page that scrolls up and down cannot be scrolled into view.
      const auto [sideways, upDown] = scrollsAlong(item);
      QRectF across = node.scene;
      QRectF along = node.scene;
      if (sideways) {
        across.setLeft(-1e6);
        across.setRight(1e6);
      } else {
        along.setLeft(-1e6);
        along.setRight(1e6);
      }
      if (upDown) {
        across.setTop(-1e6);
        across.setBottom(1e6);
      } else {
        along.setTop(-1e6);
        along.setBottom(1e6);
      }
      childClip = childClip.intersected(across);
      childScroll = childScroll.intersected(along);
    }

    QList<QQuickItem*> children = item->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    bool painted = false;
    for (QQuickItem* child : children) {
      if (!painted && child->z() >= 0) {
        nodes_[index].paintOrder = nextPaintOrder_++;
        painted = true;
      }
      visit(child, childArea, childClip, childScroll, childInner, node.opacity, node.presentation,
            isFlickable(item) ? item : scroller, rightToLeft);
    }
    if (!painted) nodes_[index].paintOrder = nextPaintOrder_++;
  }

  // Notes the item each popup in the tree opens from (its parent), by the item the popup draws
  // in (its contentItem's parent, in the overlay). A popup is a child object of the item that
  // declares it, not an item.
  void findPopups(QQuickItem* item) {
    for (QObject* child : item->children()) {
      if (!child->inherits("QQuickPopup")) continue;
      auto* content = child->property("contentItem").value<QQuickItem*>();
      auto* opener = child->property("parent").value<QQuickItem*>();
      if (content != nullptr && content->parentItem() != nullptr && opener != nullptr) {
        openers_[content->parentItem()] = opener;
      }
    }
    for (QQuickItem* child : item->childItems()) findPopups(child);
  }

  // Whether `item` is laid out right to left: the window's direction, unless it lies in a part
  // laid out one way by design, or in a popup opened from one.
  bool laidOutRightToLeft(const QQuickItem* item) const {
    for (const QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
      if (up->property("alwaysRightToLeft").toBool()) return true;
      if (up->property("alwaysLeftToRight").toBool()) return false;
      if (const auto opener = openers_.find(up); opener != openers_.end()) {
        return laidOutRightToLeft(opener->second);
      }
    }
    return rightToLeft_;
  }

  void report(const char* rule, const QQuickItem* item, const QString& detail) {
    findings_.append({QLatin1String(rule), auditPath(item), detail});
  }

  // Where a Text's glyphs are drawn, in the window.
  static QRectF paintedArea(const Node& node) { return paintedArea(node.item); }
  static QRectF paintedArea(const QQuickItem* text) { return drawnTextArea(text); }

  void checkText(const Node& node) {
    const QQuickItem* text = node.item;
    const QString content = text->property("text").toString();
    if (content.trimmed().isEmpty() || node.opacity <= 0.001) return;
    const QRectF painted = paintedArea(node);
    if (!painted.intersects(node.visibleArea)) return;  // scrolled out of view
    if (text->property("truncated").toBool()) {
      // A text that may elide still shows all the lines it may have: cut shorter by its own
      // height, it elides where the design does not.
      const int lines = text->property("lineCount").toInt();
      const int allowed = text->property("maximumLineCount").toInt();
      const bool wraps = text->property("wrapMode").toInt() != 0;
      const bool cutByHeight = wraps && lines < allowed && allowed < 1000;
      if (text->property("mayElide").toBool() && !cutByHeight) return;  // elides by design
      {
        report("truncated", text,
               QStringLiteral("%1 line(s) shown%2, %3x%4 px")
                   .arg(lines)
                   .arg(cutByHeight ? QStringLiteral(" of %1 allowed").arg(allowed) : QString())
                   .arg(text->width(), 0, 'f', 0)
                   .arg(text->height(), 0, 'f', 0));
        return;
      }
    }
    const double availableWidth =
        text->width() - number(text, "leftPadding") - number(text, "rightPadding");
    const double availableHeight =
        text->height() - number(text, "topPadding") - number(text, "bottomPadding");
    const double contentWidth = number(text, "contentWidth");
    const double contentHeight = number(text, "contentHeight");
    if (contentWidth > availableWidth + kSlack || contentHeight > availableHeight + 2 * kSlack) {
      report("overflow", text,
             QStringLiteral("draws %1x%2 in %3x%4")
                 .arg(contentWidth, 0, 'f', 0)
                 .arg(contentHeight, 0, 'f', 0)
                 .arg(availableWidth, 0, 'f', 0)
                 .arg(availableHeight, 0, 'f', 0));
      return;
    }
    // Glyphs past the viewport of a list that scrolls come into view by scrolling: only what
    // that viewport shows must not be cut.
    const QRectF reachable = shownByScrolling(text, painted);
    if (reachable.width() <= 0 || reachable.height() <= 0) return;
    const QRectF inside = reachable.intersected(node.hardClip);
    if (inside.isEmpty()) return;  // folded away whole (a closed section), not cut
    if (inside.width() < reachable.width() - kSlack ||
        inside.height() < reachable.height() - 2 * kSlack) {
      cut_.push_back(text);
      report("clipped", text,
             QStringLiteral("draws %1, its clip shows %2").arg(sceneText(painted), sceneText(inside)));
      return;
    }
  }

  // A line of text wider than its words starts at the layout's leading edge, or is centred: the
  // right right to left, the left left to right, whatever the script of its words. An Arabic
  // text left to its own alignment sits at the right in a left-to-right window; a code or an
  // error at the left in a right-to-left one.
  void checkTextAlignment(const Node& node) {
    const QQuickItem* text = node.item;
    const QString content = text->property("text").toString();
    if (content.trimmed().isEmpty() || node.opacity <= 0.001) return;
    if (!node.scene.intersects(node.visibleArea)) return;
    const double contentWidth = number(text, "contentWidth");
    const double room = text->width() - number(text, "leftPadding") - number(text, "rightPadding");
    if (room - contentWidth <= 2 * kSlack) return;
    if (isNumber(content)) return;  // an amount lines up by its last digit
    const int trailing = node.rightToLeft ? kAlignLeft : kAlignRight;
    if (!(text->property("effectiveHorizontalAlignment").toInt() & trailing)) return;
    report("aligned", text,
           QStringLiteral("%1 text aligned %2 in %3 px")
               .arg(hasStrongRightToLeft(content) ? QStringLiteral("right-to-left")
                                                  : QStringLiteral("left-to-right"),
                    node.rightToLeft ? QStringLiteral("left") : QStringLiteral("right"))
               .arg(text->width(), 0, 'f', 0));
  }

  // Shows something: draws, or holds something that does.
  static bool showsAnything(const QQuickItem* item) {
    if (!item->isVisible() || item->opacity() <= 0.001 || item->width() <= 0 ||
        item->height() <= 0) {
      return false;
    }
    if (isText(item)) return !item->property("text").toString().trimmed().isEmpty();
    if (item->flags() & QQuickItem::ItemHasContents) return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(), showsAnything);
  }

  // What an item holds stands at its leading edge, or is centred in it: a title at x 0 of a
  // full-width bar, a row of swatches in a Flickable wider than they are, a group anchored to
  // the wrong side. What fills the item (a background, a full-width row) is looked at on its own.
  // A Column's children are looked at one by one (checkColumn); a popup stands where it is put.
  void checkContent(const Node& node) {
    const QQuickItem* box = node.item;
    if (isText(box) || box->inherits("QQuickColumn") || box->width() <= 4 * kSlack) return;
    if (isOneOf(box, {"QQuickOverlay"}) || box == box->window()->contentItem()) return;
    if (isPresentation(box)) return;  // it puts its card where the card belongs (an anchor)
    if (isLeftToRightRow(box)) return;  // a number's run, left to right by design
    if (node.scene.intersected(node.visibleArea).isEmpty()) return;
    const QQuickItem* parent = box->parentItem();
    if (parent != nullptr && isFlickable(parent)) return;  // a Flickable's content item
    QList<QQuickItem*> children = box->childItems();
    if (isFlickable(box)) {
      if (scrollsAlong(box).first &&
          number(box, "contentWidth") > box->width() + kSlack) {
        return;  // overflows: checkFlickable
      }
      children = box->property("contentItem").value<QQuickItem*>()->childItems();
    }
    const QRectF area = node.scene;
    double left = 1e9;
    double right = -1e9;
    for (const QQuickItem* child : children) {
      if (!showsAnything(child) || isPresentation(child)) continue;
      if (child->property("trailsByDesign").toBool()) return;
      QRectF rect = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
      if (rect.width() >= area.width() - kSlack) return;  // fills it: nothing to place
      // A text stands where its words are: a label's box inset past an empty tick column
      // runs to the trailing edge while its words stand at the leading one.
      if (isText(child)) rect = paintedArea(child).intersected(rect);
      left = std::min(left, rect.left());
      right = std::max(right, rect.right());
    }
    if (left > right) return;
    const double leftGap = left - area.left();
    const double rightGap = area.right() - right;
    const double trailingGap = node.rightToLeft ? leftGap : rightGap;
    const double leadingGap = node.rightToLeft ? rightGap : leftGap;
    if (leadingGap - trailingGap <= 4 || trailingGap > leadingGap / 2) return;
    // Content inset at its leading side by a margin (a separator, a row's padding) runs to the
    // trailing edge from there: it is not placed at the trailing edge.
    if (leadingGap <= kLeadingInset) return;
    report("leading", box,
           QStringLiteral("holds its content at its %1 (%2 px of %3 from that edge)")
               .arg(node.rightToLeft ? QStringLiteral("left") : QStringLiteral("right"))
               .arg(std::max(0.0, trailingGap), 0, 'f', 0)
               .arg(area.width(), 0, 'f', 0));
  }

  // Right to left, rows lay out from the right: a positioner or view that keeps its children
  // left to right shows them in the wrong order. A run of digits and signs (an amount, a code)
  // keeps left to right by design.
  void checkUnmirrored(const Node& node) {
    const QQuickItem* row = node.item;
    if (!isOneOf(row, {"QQuickRow", "QQuickGrid", "QQuickFlow", "QQuickRowLayout",
                       "QQuickGridLayout", "QQuickListView", "QQuickGridView"})) {
      return;
    }
    if (row->inherits("QQuickListView") && row->property("orientation").toInt() != Qt::Horizontal) {
      return;
    }
    const std::optional<bool> rightToLeft = laysOutRightToLeft(row);
    if (!rightToLeft.has_value() || *rightToLeft) return;
    if (row->childItems().size() < 2 && !isFlickable(row)) return;
    if (!holdsRightToLeftText(row)) return;
    if (audit_rules::isNumbersOwnRun(piecesOf(row))) return;
    for (const QQuickItem* unmirrored : mirrored_) {
      if (unmirrored->isAncestorOf(row)) return;
    }
    mirrored_.push_back(row);
    report("unmirrored", row, QStringLiteral("lays out left to right in a right-to-left window"));
  }

  // A positioner that lays out a number's run: one of its own children is (or directly holds) a
  // text that says it is a left-to-right run. The number keeps its unit or sign beside it in
  // reading order, and quick amounts flow left to right as numbers do.
  static bool isLeftToRightRow(const QQuickItem* row) {
    if (!isOneOf(row, {"QQuickRow", "QQuickGrid", "QQuickFlow", "QQuickRowLayout",
                       "QQuickGridLayout"})) {
      return false;
    }
    const auto isRun = [](const QQuickItem* item) {
      return item->isVisible() && isText(item) &&
             isLeftToRightRun(item->property("text").toString());
    };
    for (const QQuickItem* child : row->childItems()) {
      if (isRun(child)) return true;
      const auto inner = child->childItems();
      if (std::any_of(inner.begin(), inner.end(), isRun)) return true;
    }
    return false;
  }

  // A text that begins with a left-to-right mark: a Num, a quick amount.
  static bool isRunText(const QQuickItem* item) {
    return item->isVisible() && isText(item) && isLeftToRightRun(item->property("text").toString());
  }

  // What a row shows, in the order it lays it out: each shown child, a number's run (a text
  // that is one, or an item holding one directly, as Num does) or not, holding right-to-left
  // words or not.
  static std::vector<audit_rules::RowPiece> piecesOf(const QQuickItem* row) {
    std::vector<audit_rules::RowPiece> pieces;
    if (!isOneOf(row, {"QQuickRow", "QQuickGrid", "QQuickFlow", "QQuickRowLayout",
                       "QQuickGridLayout"})) {
      return pieces;  // a view's delegates are rows of their own
    }
    for (const QQuickItem* child : row->childItems()) {
      if (!showsAnything(child)) continue;
      const auto inner = child->childItems();
      audit_rules::RowPiece piece;
      piece.numberRun = isRunText(child) || std::any_of(inner.begin(), inner.end(), isRunText);
      piece.rightToLeftText = holdsRightToLeftText(child);
      pieces.push_back(piece);
    }
    return pieces;
  }

  static bool holdsRightToLeftText(const QQuickItem* item) {
    if (!item->isVisible()) return false;
    if (isText(item) && hasStrongRightToLeft(item->property("text").toString())) return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(), holdsRightToLeftText);
  }

  // Two texts do not draw over each other, unless one lies over the other in a presentation or
  // says it does on purpose.
  void checkOverlap() {
    std::vector<std::pair<const Node*, QRectF>> texts;
    for (const Node& node : nodes_) {
      if (!isText(node.item) || node.opacity <= 0.001) continue;
      if (node.item->property("text").toString().trimmed().isEmpty()) continue;
      if (node.item->property("overlaysByDesign").toBool()) continue;
      const QRectF painted = paintedArea(node).intersected(node.visibleArea);
      if (painted.width() <= 1.5 || painted.height() <= 1.5) continue;
      texts.emplace_back(&node, painted);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      for (std::size_t j = i + 1; j < texts.size(); ++j) {
        const Node& under = *texts[i].first;
        const Node& over = *texts[j].first;
        const QRectF overlap = texts[i].second.intersected(texts[j].second);
        if (overlap.width() <= 2 || overlap.height() <= 2) continue;
        if (presentedOver(over, under, false) || presentedOver(under, over, false)) continue;
        report("overlap", over.item,
               QStringLiteral("draws over %1 at %2").arg(auditPath(under.item), sceneText(overlap)));
      }
    }
  }

  // Something the item itself draws: a Text with text, an Image, a Rectangle with a fill or a
  // border, any other item with contents.
  static bool paints(const Node& node) {
    const QQuickItem* item = node.item;
    if (item->width() <= 0 || item->height() <= 0 || node.opacity <= 0.001) return false;
    if (!(item->flags() & QQuickItem::ItemHasContents)) return false;
    if (isText(item)) return !item->property("text").toString().trimmed().isEmpty();
    if (isRectangle(item)) return colorOf(item, "color").alpha() > 0 || borderWidth(item) > 0;
    return true;
  }

  // Shade, not content: a translucent fill without a border (a card's shadow, a scrim).
  static bool isShade(const QQuickItem* item) {
    return isRectangle(item) && colorOf(item, "color").alpha() < 255 && borderWidth(item) <= 0;
  }

  void checkOutside(const Node& node) {
    if (!paints(node) || isShade(node.item)) return;
    const QRectF shown = node.scene.intersected(node.scrollArea);
    if (shown.isEmpty()) return;  // scrolled or clipped away entirely
    const QRectF inWindow = shown.intersected(window_);
    if (inWindow.width() >= shown.width() - kSlack && inWindow.height() >= shown.height() - kSlack) {
      return;
    }
    if (inWindow.isEmpty()) return;  // parked off screen (a closed sheet), not partly shown
    for (const QQuickItem* outside : outside_) {
      if (outside->isAncestorOf(node.item)) return;
    }
    outside_.push_back(node.item);
    report("outside", node.item,
           QStringLiteral("lies at %1 in a %2x%3 window")
               .arg(sceneText(shown))
               .arg(window_.width(), 0, 'f', 0)
               .arg(window_.height(), 0, 'f', 0));
  }

  // A row whose design gives the order of what it shows (an icon, then its label) names those
  // items from its leading edge to its trailing one (`property list<Item> leadingToTrailing`);
  // each shown one stands past the one before it in the direction the row lays out: further
  // left right to left, further right left to right. Whatever places them (the order of the
  // children, anchors, a forced direction, a label's insets) is not the point: where they stand
  // is. The kit's menu row names its tick and its label so.
  void checkOrder(const Node& node) {
    if (node.item->metaObject()->indexOfProperty("leadingToTrailing") < 0) return;
    const QQmlListReference named(node.item, "leadingToTrailing");
    const QQuickItem* previous = nullptr;
    double previousCentre = 0;
    for (qsizetype i = 0; i < named.count(); ++i) {
      const auto* item = qobject_cast<const QQuickItem*>(named.at(i));
      if (item == nullptr || !showsAnything(item)) continue;
      // A text stands where its words are drawn, not where its box runs (a label inset past a
      // tick's column on one side and a margin on the other).
      const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
      const double centre =
          (isText(item) ? paintedArea(item).intersected(box) : box).center().x();
      if (previous != nullptr) {
        const double past = node.rightToLeft ? previousCentre - centre : centre - previousCentre;
        if (past < kSlack) {
          report("order", item,
                 QStringLiteral("stands %1 of %2, which comes before it from the %3 edge")
                     .arg(node.rightToLeft ? QStringLiteral("right") : QStringLiteral("left"),
                          auditPath(previous),
                          node.rightToLeft ? QStringLiteral("right") : QStringLiteral("left")));
          return;
        }
      }
      previous = item;
      previousCentre = centre;
    }
  }

  // The part of `area` (in the window) that the viewports of `item`'s Flickables can show, each
  // along the way it scrolls: past a list's end its own viewport hides a row, and scrolling
  // brings the row in; only what a viewport would show must not be cut by a clip that does not
  // scroll (a page that clips its list at the list's own bottom edge cuts nothing).
  static QRectF shownByScrolling(const QQuickItem* item, QRectF area) {
    for (const QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
      if (!isFlickable(up)) continue;
      const auto [sideways, upDown] = scrollsAlong(up);
      const QRectF view = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
      if (sideways) {
        area.setLeft(std::max(area.left(), view.left()));
        area.setRight(std::min(area.right(), view.right()));
      }
      if (upDown) {
        area.setTop(std::max(area.top(), view.top()));
        area.setBottom(std::min(area.bottom(), view.bottom()));
      }
    }
    return area;
  }

  // What an item draws (a button's background, a border, an icon) shows whole: a clipping
  // ancestor that does not scroll (a card too short for its buttons) cuts nothing of it. What
  // a Flickable cuts along the way it scrolls comes into view by scrolling; what is cut away
  // whole is folded away (a closed section), not cut. A Text is measured by its glyphs
  // (checkText); only the outermost item cut is reported. A clip that shows part of what it
  // holds on purpose (one corner of a rounded outline) says so: `property bool cropsByDesign`.
  void checkCut(const Node& node) {
    if (!paints(node) || isShade(node.item)) return;
    for (const QQuickItem* up = node.item->parentItem(); up != nullptr; up = up->parentItem()) {
      if (up->property("cropsByDesign").toBool()) return;
    }
    const QRectF reachable = shownByScrolling(node.item, node.scene);
    if (reachable.width() <= 0 || reachable.height() <= 0) return;
    const QRectF inside = reachable.intersected(node.hardClip);
    if (inside.isEmpty()) return;
    if (inside.width() >= reachable.width() - kSlack && inside.height() >= reachable.height() - kSlack) {
      return;
    }
    // One finding for one fault: an item already reported lying outside the window (or inside
    // one that does) is not reported again for the clip at the window's edge.
    for (const QQuickItem* cut : cut_) {
      if (cut->isAncestorOf(node.item)) return;
    }
    for (const QQuickItem* outside : outside_) {
      if (outside == node.item || outside->isAncestorOf(node.item)) return;
    }
    cut_.push_back(node.item);
    report("clipped", node.item,
           QStringLiteral("draws %1, its clip shows %2").arg(sceneText(node.scene), sceneText(inside)));
  }

  // Right to left, a Column's child starts at the column's right edge, or is centred in it: a
  // Column does not mirror its children's x.
  void checkColumn(const Node& node) {
    const QQuickItem* column = node.item;
    if (!column->inherits("QQuickColumn") || column->width() <= 0) return;
    for (const QQuickItem* child : column->childItems()) {
      if (!child->isVisible() || child->width() <= 0 || child->height() <= 0) continue;
      if (child->width() >= column->width() - kSlack) continue;
      // A spacer shows nothing to stand anywhere.
      if (!(child->flags() & QQuickItem::ItemHasContents) && child->childItems().isEmpty()) continue;
      const double rightGap = column->width() - child->x() - child->width();
      if (child->x() >= rightGap - kSlack) continue;  // at the right, or centred
      if (child->property("trailsByDesign").toBool()) continue;
      if (hangsUnderRowAbove(column, child)) continue;
      if (const QQuickItem* widest = widestShown(column);
          widest != nullptr &&
          audit_rules::trailsUnderWiderAmount(
              QRectF(child->x(), child->y(), child->width(), child->height()),
              QRectF(widest->x(), widest->y(), widest->width(), widest->height()),
              isAmountLike(widest), holdsRightToLeftText(child))) {
        continue;
      }
      report("leading", child,
             QStringLiteral("stands at the left of its column (%1 of %2 px wide)")
                 .arg(child->width(), 0, 'f', 0)
                 .arg(column->width(), 0, 'f', 0));
    }
  }

  // The widest child a column shows.
  static const QQuickItem* widestShown(const QQuickItem* column) {
    const QQuickItem* widest = nullptr;
    for (const QQuickItem* child : column->childItems()) {
      if (!showsAnything(child)) continue;
      if (widest == nullptr || child->width() > widest->width()) widest = child;
    }
    return widest;
  }

  // An amount or a count, which lines up by either end: a text of digits and signs, or one that
  // says it is a number's run (a Num, an amount with its currency), or an item holding one
  // directly.
  static bool isAmountLike(const QQuickItem* item) {
    const auto amountText = [](const QQuickItem* text) {
      if (!text->isVisible() || !isText(text)) return false;
      const QString content = text->property("text").toString();
      return isLeftToRightRun(content) || isNumber(content);
    };
    if (amountText(item)) return true;
    const auto inner = item->childItems();
    return inner.size() == 1 && amountText(inner.first());
  }

  // A column's child that starts, right to left, where something shown in a row above it
  // starts (a line's note under its name, past the picture beside the name): it is indented to
  // that item's leading edge, wherever its own x comes from (a binding that mirrors it).
  static bool hangsUnderRowAbove(const QQuickItem* column, const QQuickItem* child) {
    const double start = child->x() + child->width();
    const auto startsThere = [&](const auto& self, const QQuickItem* item) -> bool {
      if (!showsAnything(item)) return false;
      if (std::abs(column->mapFromItem(item, QPointF(item->width(), 0)).x() - start) <= kSlack) {
        return true;
      }
      const auto inner = item->childItems();
      return std::any_of(inner.begin(), inner.end(),
                         [&](const QQuickItem* next) { return self(self, next); });
    };
    for (const QQuickItem* above : column->childItems()) {
      if (above == child) return false;
      const auto inner = above->childItems();  // what the row holds, not the row itself
      if (std::any_of(inner.begin(), inner.end(),
                      [&](const QQuickItem* item) { return startsThere(startsThere, item); })) {
        return true;
      }
    }
    return false;
  }

  // Right to left, a row that scrolls sideways opens at its right (leading) end.
  void checkFlickable(const Node& node) {
    const QQuickItem* flickable = node.item;
    if (!isFlickable(flickable)) return;
    const double contentWidth = number(flickable, "contentWidth");
    if (contentWidth <= flickable->width() + kSlack) return;
    if (number(flickable, "contentHeight") > flickable->height() + kSlack) return;  // vertical
    const double fromLeft = number(flickable, "contentX") - number(flickable, "originX");
    if (fromLeft > kSlack) return;
    report("leading", flickable,
           QStringLiteral("opens scrolled to its left end (%1 px of %2 shown)")
               .arg(flickable->width(), 0, 'f', 0)
               .arg(contentWidth, 0, 'f', 0));
  }

  // Left to right, nothing lays its children out right to left (a screen that says it is always
  // right to left is looked at as a right-to-left one).
  void checkMirrored(const Node& node) {
    if (laysOutRightToLeft(node.item) != std::optional<bool>(true)) return;
    for (const QQuickItem* mirrored : mirrored_) {
      if (mirrored->isAncestorOf(node.item)) return;
    }
    mirrored_.push_back(node.item);
    report("mirrored", node.item, QStringLiteral("lays out right to left in a left-to-right window"));
  }

  // True when `over` belongs to a presentation laid over `under` (not one `under` is part of),
  // or floats over the scrolling content `under` belongs to, which scrolls out from under it.
  // With `evenAtRest` false, content that lies under it before anything is scrolled (a list's
  // first row under a fixed title bar) is not let off: only scrolling put it there.
  static bool presentedOver(const Node& over, const Node& under, bool evenAtRest = true) {
    if (under.scroller != nullptr && !under.scroller->isAncestorOf(over.item) &&
        (evenAtRest || !atRest(under.scroller, under.rightToLeft))) {
      return true;
    }
    if (over.presentation == nullptr) return false;
    if (over.presentation == under.item || over.presentation->isAncestorOf(under.item)) return false;
    return true;
  }

  // A Flickable as it opens: at the top, and at the leading end of a row that scrolls sideways
  // (its right end right to left).
  static bool atRest(const QQuickItem* flickable, bool rightToLeft) {
    const auto [sideways, upDown] = scrollsAlong(flickable);
    if (upDown) {
      const double fromTop = number(flickable, "contentY") - number(flickable, "originY") +
                             number(flickable, "topMargin");
      if (std::abs(fromTop) > kSlack) return false;
    }
    if (sideways) {
      const double fromLeft = number(flickable, "contentX") - number(flickable, "originX") +
                              number(flickable, "leftMargin");
      const double fromRight = number(flickable, "contentWidth") + number(flickable, "leftMargin") +
                               number(flickable, "rightMargin") - flickable->width() - fromLeft;
      if (std::abs(rightToLeft ? fromRight : fromLeft) > kSlack) return false;
    }
    return true;
  }

  void checkCovered() {
    std::vector<const Node*> covers;
    for (const Node& node : nodes_) {
      if (!isRectangle(node.item) || node.opacity < 0.999) continue;
      if (colorOf(node.item, "color").alpha() < 255) continue;
      if (node.scene.intersected(node.visibleArea).isEmpty()) continue;
      if (node.item->property("overlaysByDesign").toBool()) continue;
      covers.push_back(&node);
    }
    for (const Node& node : nodes_) {
      if (node.opacity <= 0.001) continue;
      if (isText(node.item)) {
        if (node.item->property("text").toString().trimmed().isEmpty()) continue;
        const QRectF painted = paintedArea(node).intersected(node.visibleArea);
        if (painted.isEmpty()) continue;
        for (const Node* cover : covers) {
          // A list at rest does not let off what lies under a fixed bar: its first row is
          // hidden before anything is scrolled.
          if (cover->paintOrder < node.paintOrder || presentedOver(*cover, node, false)) continue;
          const QRectF overlap = painted.intersected(cover->scene.intersected(cover->visibleArea));
          if (overlap.width() <= 1.5 || overlap.height() <= 1.5) continue;
          covered_.push_back(node.item);
          report("covered", node.item,
                 QStringLiteral("under %1 at %2").arg(auditPath(cover->item), sceneText(overlap)));
          break;
        }
      } else if (isRectangle(node.item) && node.item->rotation() == 0) {
        const double border = borderWidth(node.item);
        if (border <= 0) continue;
        checkBorder(node, border, covers);
      }
    }
  }

  // A Rectangle's border shows all round: nothing opaque painted after it lies on the band.
  void checkBorder(const Node& node, double border, const std::vector<const Node*>& covers) {
    const QRectF outer = node.scene.intersected(node.visibleArea);
    if (outer.isEmpty()) return;
    const QRectF& r = node.scene;
    const QRectF bands[] = {
        QRectF(r.left(), r.top(), r.width(), border),                     // top
        QRectF(r.left(), r.bottom() - border, r.width(), border),         // bottom
        QRectF(r.left(), r.top(), border, r.height()),                    // left
        QRectF(r.right() - border, r.top(), border, r.height()),          // right
    };
    const char* sides[] = {"top", "bottom", "left", "right"};
    for (const Node* cover : covers) {
      if (cover == &node || cover->paintOrder < node.paintOrder || presentedOver(*cover, node)) {
        continue;
      }
      const QRectF area = cover->scene.intersected(cover->visibleArea).intersected(outer);
      if (area.isEmpty()) continue;
      for (int side = 0; side < 4; ++side) {
        const QRectF hit = area.intersected(bands[side]);
        const double along = side < 2 ? hit.width() : hit.height();
        const double across = side < 2 ? hit.height() : hit.width();
        // A one-pixel rule meeting the border end on is not a cover.
        if (along <= 3 || across < border * 0.5) continue;
        report("covered", node.item,
               QStringLiteral("its %1 border is under %2 at %3")
                   .arg(QLatin1String(sides[side]), auditPath(cover->item), sceneText(hit)));
        return;
      }
    }
  }

  // What a list shows under a part of its own layer drawn over it: each row of a list (a text,
  // a button, a field) that no scrolling of the lists between it and that part brings out from
  // under an opaque fill drawn after it (a sheet's pinned button, a footer) that does not scroll
  // with it. A row under it as drawn is "covered" already (checkCovered); this finds the rows
  // that only scrolling would show, the last rows of a sheet whose button stands over its list.
  void checkUnderPinnedCovers() {
    std::vector<const Node*> covers;
    std::map<const QQuickItem*, const Node*> nodeOf;
    for (const Node& node : nodes_) {
      nodeOf[node.item] = &node;
      if (!isRectangle(node.item) || node.opacity < 0.5 || node.item->rotation() != 0) continue;
      if (colorOf(node.item, "color").alpha() < 255 || hasGradient(node.item)) continue;
      if (overlaysOnPurpose(node.item)) continue;
      const QRectF area = node.scene.intersected(node.visibleArea);
      if (area.width() <= 2 || area.height() <= 2) continue;
      covers.push_back(&node);
    }
    std::vector<const QQuickItem*> reported;
    for (const Node& node : nodes_) {
      if (node.scroller == nullptr || node.opacity <= 0.001) continue;
      const bool text = isText(node.item) &&
                        !node.item->property("text").toString().trimmed().isEmpty();
      if (!text && !isRowControl(node.item)) continue;
      if (within(reported, node.item) || within(covered_, node.item)) continue;
      const QRectF drawn = drawnArea(node).intersected(node.innerClip);
      if (drawn.width() <= 1 || drawn.height() <= 1) continue;  // folded away in its list
      for (const Node* cover : covers) {
        if (cover->paintOrder < node.paintOrder || cover->presentation != node.presentation) {
          continue;
        }
        if (cover->item->isAncestorOf(node.item) || node.item->isAncestorOf(cover->item)) continue;
        if (node.scroller->isAncestorOf(cover->item)) continue;  // it scrolls with the row
        const QRectF coverArea = cover->scene.intersected(cover->visibleArea);

        // The lists between the row and the cover: scrolling them moves the row under it.
        audit_rules::ScrollReach reach;
        const QQuickItem* list = nullptr;
        for (const QQuickItem* up = node.item->parentItem();
             up != nullptr && !up->isAncestorOf(cover->item); up = up->parentItem()) {
          if (!isFlickable(up)) continue;
          const audit_rules::ScrollReach own = reachOf(up);
          reach.left += own.left;
          reach.right += own.right;
          reach.up += own.up;
          reach.down += own.down;
          list = up;
        }
        if (list == nullptr) continue;
        const auto listNode = nodeOf.find(list);
        if (listNode == nodeOf.end()) continue;
        const QRectF viewport =
            listNode->second->scene.intersected(listNode->second->visibleArea).intersected(window_);
        // A control as tall as the list is what the list lies on, not one of its rows.
        if (!text && drawn.height() >= viewport.height() - kSlack) continue;
        if (const auto hidden =
                audit_rules::underPinnedCover(drawn, viewport, coverArea, reach)) {
          reported.push_back(node.item);
          report("covered", node.item,
                 QStringLiteral("%1 %2 of its own layer, drawn over its list %3")
                     .arg(*hidden, auditPath(cover->item), auditPath(list)));
          break;
        }
      }
    }
  }

  // Whether `item`, or an item it lies in, says it lies over its neighbours on purpose.
  static bool overlaysOnPurpose(const QQuickItem* item) {
    for (const QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
      if (up->property("overlaysByDesign").toBool()) return true;
    }
    return false;
  }

  // Whether an ancestor of `item` (or the item) was already reported under `reported`.
  static bool within(const std::vector<const QQuickItem*>& reported, const QQuickItem* item) {
    return std::any_of(reported.begin(), reported.end(), [&](const QQuickItem* r) {
      return r == item || r->isAncestorOf(item);
    });
  }

  // Where what `node` draws stands: a Text's glyphs, anything else's bounds.
  static QRectF drawnArea(const Node& node) {
    return isText(node.item) ? paintedArea(node) : node.scene;
  }

  // What no scrolling can show: content past its Flickable's reachable extent, or an item laid
  // wholly past the end of the page that holds it (its parent showing within that page). Only
  // the outermost such item is reported; what another rule reported cut or outside is not
  // reported again.
  void checkUnreachable(const Node& node) {
    const QQuickItem* item = node.item;
    if (!showsAnything(item) || isShade(item) || isPresentation(item)) return;
    if (within(unreachable_, item) || within(cut_, item) || within(outside_, item)) return;
    if (node.scroller != nullptr) {
      const auto* content = node.scroller->property("contentItem").value<QQuickItem*>();
      if (content == nullptr || !content->isAncestorOf(item) || !paints(node)) return;
      const QRectF shown = drawnArea(node).intersected(node.innerClip);
      if (shown.width() <= 0 || shown.height() <= 0) return;  // folded away inside the content
      const QQuickItem* flickable = node.scroller;
      const auto extent = [&](const char* origin, const char* size, const char* lead,
                              const char* trail, double own) {
        const double start = number(flickable, origin) - number(flickable, lead);
        double length = number(flickable, size);
        if (length < 0) length = own;
        const double end = std::max(number(flickable, origin) + length + number(flickable, trail),
                                    start + own);
        return std::pair{start, end};
      };
      const auto [left, right] =
          extent("originX", "contentWidth", "leftMargin", "rightMargin", flickable->width());
      const auto [top, bottom] =
          extent("originY", "contentHeight", "topMargin", "bottomMargin", flickable->height());
      const QRectF inContent = content->mapRectFromScene(shown);
      if (const auto past = audit_rules::pastScrollableEnd(
              inContent, QRectF(QPointF(left, top), QPointF(right, bottom)))) {
        unreachable_.push_back(item);
        report("unreachable", item, *past);
        return;
      }
      checkHiddenByClip(node, shown, item->parentItem());
      return;
    }
    const QQuickItem* parent = item->parentItem();
    if (parent == nullptr || parent == item->window()->contentItem()) return;
    if (node.presentation != nullptr && node.presentation != item) {
      // A presentation parks its card off screen while closed, and slides it in: where its
      // card stands as it moves is not a page's end.
      const QRectF card = node.presentation->mapRectToScene(
          QRectF(0, 0, node.presentation->width(), node.presentation->height()));
      if (!window_.contains(card.adjusted(kSlack, kSlack, -kSlack, -kSlack))) return;
    }
    const QRectF bound = node.hardClip.intersected(window_);
    // The parent with the siblings it lays out across the page's end: a column its loader sized
    // to the page holds rows past its own height, and the rows after one that runs past the
    // page's end lie past it with that one. A sibling parked wholly past (a closed sheet) is
    // not a run across the end.
    QRectF parentArea = parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
    for (const QQuickItem* sibling : parent->childItems()) {
      if (sibling == item || !showsAnything(sibling)) continue;
      const QRectF area = sibling->mapRectToScene(QRectF(0, 0, sibling->width(), sibling->height()));
      const QRectF inside = area.intersected(bound);
      const bool crosses = bound.left() - area.left() > kSlack ||
                           area.right() - bound.right() > kSlack ||
                           bound.top() - area.top() > kSlack ||
                           area.bottom() - bound.bottom() > kSlack;
      if (inside.width() > kSlack && inside.height() > kSlack && crosses) {
        parentArea = parentArea.united(area);
      }
    }
    if (const auto past = audit_rules::laidPastBound(node.scene, parentArea, bound)) {
      unreachable_.push_back(item);
      report("unreachable", item, *past);
    }
  }

  // How far scrolling `flickable` can move what it holds from where it stands now, along the
  // ways it scrolls: from its content's start less its leading margins to its content's end and
  // trailing margins.
  static audit_rules::ScrollReach reachOf(const QQuickItem* flickable) {
    audit_rules::ScrollReach reach;
    const auto [sideways, upDown] = scrollsAlong(flickable);
    const auto range = [&](const char* position, const char* origin, const char* size,
                           const char* lead, const char* trail, double own) {
      const double start = number(flickable, origin) - number(flickable, lead);
      double length = number(flickable, size);
      if (length < 0) length = own;
      const double end = std::max(number(flickable, origin) + length + number(flickable, trail),
                                  start + own);
      const double at = number(flickable, position);
      // Towards its start the content moves forward (down, right), towards its end back.
      return std::pair{std::max(0.0, at - start), std::max(0.0, end - own - at)};
    };
    if (sideways) {
      std::tie(reach.right, reach.left) = range("contentX", "originX", "contentWidth",
                                                "leftMargin", "rightMargin", flickable->width());
    }
    if (upDown) {
      std::tie(reach.down, reach.up) = range("contentY", "originY", "contentHeight", "topMargin",
                                             "bottomMargin", flickable->height());
    }
    return reach;
  }

  // What a Flickable holds (`shown`, the part its content's own clips show, in the window)
  // against each clip above that Flickable: a box that clips, an outer Flickable that clips, the
  // window. Scrolling any Flickable between the item and that clip, or the clip itself when it
  // scrolls, may bring the item in; a list the clip shows nothing of is put there whole (a
  // parked sheet). A clip that shows part of what it holds on purpose says so
  // (`cropsByDesign`). The walk starts at `from` (the item's parent; a Flickable itself for its
  // content's ends) and `what` opens the finding's detail.
  void checkHiddenByClip(const Node& node, const QRectF& shown, const QQuickItem* from,
                         const QString& what = QString()) {
    const QQuickItem* item = node.item;
    if (node.presentation != nullptr && node.presentation != item) {
      // A presentation's card slides in from off screen: where it stands as it moves is not cut.
      const QRectF card = node.presentation->mapRectToScene(
          QRectF(0, 0, node.presentation->width(), node.presentation->height()));
      if (!window_.contains(card.adjusted(kSlack, kSlack, -kSlack, -kSlack))) return;
    }
    audit_rules::ScrollReach reach;
    const QQuickItem* list = nullptr;  // the outermost Flickable passed on the way up
    for (const QQuickItem* up = from; up != nullptr; up = up->parentItem()) {
      const bool flickable = isFlickable(up);
      if (flickable) {
        const audit_rules::ScrollReach own = reachOf(up);
        reach.left += own.left;
        reach.right += own.right;
        reach.up += own.up;
        reach.down += own.down;
      }
      const bool clips = up->clip() || up->parentItem() == nullptr;  // the window's root
      if (clips && list != nullptr) {
        // What a clip hides on purpose, or hides whole with its list (a folded section), is
        // not looked at against the clips above it.
        if (up->property("cropsByDesign").toBool()) return;
        const QRectF clip = up->parentItem() == nullptr
                                ? window_
                                : up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
        const QRectF viewport = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        if (const auto hidden = audit_rules::hiddenByClip(shown, viewport, clip, reach)) {
          unreachable_.push_back(item);
          report("unreachable", item,
                 QStringLiteral("%1%2 (%3)").arg(what, *hidden, up->parentItem() == nullptr
                                                                    ? QStringLiteral("the window")
                                                                    : auditPath(up)));
          return;
        }
        const QRectF listShown = viewport.intersected(clip);
        if (listShown.width() <= kSlack || listShown.height() <= kSlack) return;
      }
      if (flickable) list = up;
    }
  }

  // A Flickable's rows that are not made yet (a long list's last ones) stand within its
  // content: its content's ends, from its origin to its content's size (its margins are room
  // scrolling adds), are looked at as its rows are, along the ways it scrolls, when none of the
  // rows it made was found cut or hidden already.
  void checkContentEnds(const Node& node) {
    const QQuickItem* flickable = node.item;
    if (!showsAnything(flickable) || isPresentation(flickable)) return;
    if (within(unreachable_, flickable) || within(cut_, flickable) || within(outside_, flickable)) {
      return;
    }
    const auto holds = [&](const std::vector<const QQuickItem*>& reported) {
      return std::any_of(reported.begin(), reported.end(), [&](const QQuickItem* item) {
        return flickable->isAncestorOf(item);
      });
    };
    if (holds(unreachable_) || holds(cut_) || holds(outside_)) return;
    const auto* content = flickable->property("contentItem").value<QQuickItem*>();
    if (content == nullptr) return;
    const auto [sideways, upDown] = scrollsAlong(flickable);
    if (!sideways && !upDown) return;
    const auto span = [&](const char* origin, const char* size, double own) {
      double length = number(flickable, size);
      if (length < 0) length = own;
      return std::pair{number(flickable, origin), number(flickable, origin) + length};
    };
    const auto [left, right] = span("originX", "contentWidth", flickable->width());
    const auto [top, bottom] = span("originY", "contentHeight", flickable->height());
    QRectF ends = content->mapRectToScene(QRectF(QPointF(left, top), QPointF(right, bottom)));
    // Across the way it does not scroll its rows are cut, not hidden: "clipped" looks at them.
    const QRectF shown = node.scene.intersected(node.hardClip).intersected(window_);
    if (shown.width() <= kSlack || shown.height() <= kSlack) return;
    if (!sideways) {
      ends.setLeft(shown.left());
      ends.setRight(shown.right());
    }
    if (!upDown) {
      ends.setTop(shown.top());
      ends.setBottom(shown.bottom());
    }
    checkHiddenByClip(node, ends, flickable, QStringLiteral("its content "));
  }

  // A text drawn across the border of the card that holds it: its nearest ancestor Rectangle
  // with a border or rounded corners that draws (a card, a pill), which does not clip it.
  void checkCardBorder(const Node& node) {
    const QQuickItem* text = node.item;
    if (text->property("text").toString().trimmed().isEmpty()) return;
    if (within(cut_, text) || within(outside_, text) || within(unreachable_, text)) return;
    for (const QQuickItem* up = text->parentItem(); up != nullptr; up = up->parentItem()) {
      if (isPresentation(up) || isFlickable(up)) return;
      if (up->clip()) return;  // a card that clips cuts the text: "clipped"
      if (!isRectangle(up) || isShade(up)) continue;
      const bool rounded = number(up, "radius") > 0;
      const bool bordered = borderWidth(up) > 0;
      if (!(rounded || bordered) || (colorOf(up, "color").alpha() == 0 && !bordered)) continue;
      const QRectF painted = paintedArea(node).intersected(node.visibleArea);
      if (painted.isEmpty()) return;
      const QRectF card = up->mapRectToScene(QRectF(0, 0, up->width(), up->height()));
      if (const auto across = audit_rules::acrossCardBorder(painted, card)) {
        report("border", text, QStringLiteral("%1 of %2").arg(*across, auditPath(up)));
      }
      return;
    }
  }

  // An amount's number and currency in formatMoney's order, as drawn: an amount written as one
  // text reads so in that text; a currency drawn apart (currencyAfterNumber's shape, with no
  // number before it) reads so with the number its amount draws beside it.
  void checkAmount(const Node& node) {
    const QQuickItem* text = node.item;
    const QString content = text->property("text").toString();
    if (!content.contains(QChar(0x2068)) || text->property("truncated").toBool()) return;
    // Markup draws other characters than the text holds: its amounts are not read here.
    constexpr int kPlainText = 0;
    constexpr int kAutoText = 2;
    const int format = text->property("textFormat").toInt();
    if (format != kPlainText && (format != kAutoText || content.contains(QLatin1Char('<')))) return;
    if (paintedArea(node).intersected(node.visibleArea).isEmpty()) return;
    // formatMoney's shape: LRI, the number, a space, FSI, the currency, PDI, PDI.
    static const QRegularExpression kAmount(
        QStringLiteral("\u2066([^\u2066-\u2069]*) \u2068([^\u2066-\u2069]*)\u2069\u2069"));
    const auto font = text->property("font").value<QFont>();
    for (auto match = kAmount.globalMatch(content); match.hasNext();) {
      const auto found = match.next();
      const QString currency = found.captured(2);
      if (currency.trimmed().isEmpty()) continue;
      const QString whole = drawnLeftToRight(currency, font);
      QString number = found.captured(1);
      std::optional<QString> fault;
      if (!number.trimmed().isEmpty()) {
        fault = audit_rules::amountOrderFault(drawnLeftToRight(text, 1e9), number, whole);
      } else {
        const QQuickItem* amount = nullptr;
        const QQuickItem* figure = nullptr;
        // The amount's own row (StyledMoney's, a figure tile's) holds both, or the item
        // around it.
        int levels = 0;
        for (const QQuickItem* up = text->parentItem(); up != nullptr && amount == nullptr &&
                                                        levels < 2 && !isPresentation(up);
             up = up->parentItem(), ++levels) {
          figure = numberBeside(up, text);
          if (figure != nullptr) amount = up;
        }
        if (amount == nullptr) continue;  // a currency named alone
        number = figure->property("text").toString();
        number.remove(QChar(0x200E));
        number.remove(QChar(0x200F));
        fault = audit_rules::amountOrderFault(drawnLeftToRight(amount), number, whole);
        // The figure beside the tenant's currency is the formatter's number for it; beside
        // another currency, the amount is in the wrong currency whatever its number.
        if (currency.trimmed() == currency_.trimmed()) {
          if (const auto unformatted = audit_rules::notAsFormatted(
                  number + QLatin1Char(' ') + currency, currency_, decimals_)) {
            report("formatted", figure, *unformatted);
          }
        } else if (!currency_.trimmed().isEmpty()) {
          report("formatted", figure,
                 QStringLiteral("reads \u201C%1 %2\u201D, an amount in another currency than "
                                "the tenant's \u201C%3\u201D")
                     .arg(number.trimmed(), currency.trimmed(), currency_.trimmed()));
        }
      }
      if (fault) report("amount", text, *fault);
    }
  }

  // Every amount a text draws reads as the money formatter writes it in the tenant's currency,
  // wherever the text comes from (a Money, a sentence a view-model wrote, a total built in QML):
  // a number beside another currency (a sign, a code, a currency in Arabic letters) is an
  // amount in the wrong currency. Markup is read as the text it draws.
  void checkFormatted(const Node& node) {
    const QQuickItem* text = node.item;
    if (currency_.trimmed().isEmpty() || text->property("truncated").toBool()) return;
    QString content = text->property("text").toString();
    // Only a text with a figure in it can show an amount.
    if (std::none_of(content.begin(), content.end(), [](QChar ch) { return ch.isDigit(); })) return;
    if (paintedArea(node).intersected(node.visibleArea).isEmpty()) return;
    constexpr int kPlainText = 0;
    if (text->property("textFormat").toInt() != kPlainText && content.contains(QLatin1Char('<'))) {
      static const QRegularExpression kTag(QStringLiteral("<[^>]*>"));
      content.remove(kTag);
      content.replace(QLatin1String("&nbsp;"), QString(QChar(0x00A0)));
      content.replace(QLatin1String("&amp;"), QLatin1String("&"));
    }
    if (const auto fault = audit_rules::notAsFormatted(content, currency_, decimals_)) {
      formatted_.push_back(text);
      report("formatted", text, *fault);
    }
  }

  // The kit's amounts: a Money reads what the money formatter writes for its value in the
  // tenant's currency, and a StyledMoney stacked (its currency on a line of its own, with no
  // number beside it to read it by) names the tenant's currency, or none.
  void checkKitAmount(const Node& node) {
    const QQuickItem* item = node.item;
    if (currency_.trimmed().isEmpty()) return;
    if (node.scene.intersected(node.visibleArea).isEmpty()) return;
    if (isOneOf(item, {"Money"})) {
      const QString shown = item->property("text").toString();
      const QString wanted = QString::fromStdString(
          model::formatMoney(number(item, "value"), decimals_, currency_.toStdString()));
      const bool textFound =
          std::any_of(formatted_.begin(), formatted_.end(),
                      [&](const QQuickItem* text) { return item->isAncestorOf(text); });
      if (shown != wanted && !textFound) {
        report("formatted", item,
               QStringLiteral("a Money of %1 reads \u201C%2\u201D where the money formatter "
                              "writes \u201C%3\u201D")
                   .arg(number(item, "value"), 0, 'f', decimals_)
                   .arg(shown, wanted));
      }
    } else if (isOneOf(item, {"StyledMoney"}) && item->property("stacked").toBool()) {
      const QString named = item->property("currency").toString().trimmed();
      if (!named.isEmpty() && named != currency_.trimmed()) {
        report("formatted", item,
               QStringLiteral("names the currency \u201C%1\u201D where the tenant's is "
                              "\u201C%2\u201D")
                   .arg(named, currency_.trimmed()));
      }
    }
  }

  // A chevron points the way its row leads: toward the end of the row it stands at, and a
  // chevron that says its kind (the kit's DirectionChevron) at that kind's end. Its row is the
  // nearest item around it at least three chevrons wide (a back button's bar, a row's label).
  void checkChevron(const Node& node) {
    const QQuickItem* icon = node.item;
    if (!icon->inherits("dz::ui::Icon")) return;
    const QString symbol = icon->property("symbol").toString();
    const bool left = symbol == QLatin1String("chevron.left");
    if (!left && symbol != QLatin1String("chevron.right")) return;
    if (node.scene.intersected(node.visibleArea).isEmpty()) return;
    const QQuickItem* row = icon->parentItem();
    while (row != nullptr && row->parentItem() != nullptr &&
           row->width() < 3 * std::max(icon->width(), 1.0)) {
      row = row->parentItem();
    }
    if (row == nullptr) return;
    const QRectF rowArea = row->mapRectToScene(QRectF(0, 0, row->width(), row->height()));
    std::optional<bool> back;
    if (const QVariant says = icon->property("back"); says.isValid()) back = says.toBool();
    if (const auto fault =
            audit_rules::chevronFault(left, node.scene, rowArea, back, node.rightToLeft)) {
      report("chevron", icon, QStringLiteral("«%1» ").arg(symbol) + *fault);
    }
  }

  // The number an amount draws beside its currency part `currency`, within `amount` (at most
  // two levels down: a Num's text in the amount's row), or nothing.
  static const QQuickItem* numberBeside(const QQuickItem* amount, const QQuickItem* currency) {
    const auto isFigure = [&](const QQuickItem* item) {
      if (item == currency || !isText(item) || !item->isVisible()) return false;
      QString content = item->property("text").toString();
      content.remove(QChar(0x200E));
      return !content.trimmed().isEmpty() && isNumber(content) &&
             !content.contains(QChar(0x2068));
    };
    for (const QQuickItem* child : amount->childItems()) {
      if (isFigure(child)) return child;
      for (const QQuickItem* inner : child->childItems()) {
        if (isFigure(inner)) return inner;
      }
    }
    return nullptr;
  }

  // What takes a tap or typing: a button, a tap area that takes a press, a field that edits.
  static bool isControl(const QQuickItem* item) {
    if (!item->isEnabled() || item->width() <= 0 || item->height() <= 0) return false;
    if (isOneOf(item, {"QQuickAbstractButton"})) return true;
    if (isOneOf(item, {"QQuickMouseArea"})) return item->property("acceptedButtons").toInt() != 0;
    if (isOneOf(item, {"QQuickTextInput", "QQuickTextEdit"})) {
      return !item->property("readOnly").toBool();
    }
    return false;
  }

  // Whether `control` draws itself where `area` lies: something it or what it holds paints
  // (a fill, a border, an icon, a label; not a shadow's shade) over a fair part of `area`.
  bool drawsWhere(const Node& control, const QRectF& area) const {
    const std::size_t first = static_cast<std::size_t>(&control - nodes_.data());
    // The walk lists an item's descendants right after it.
    for (std::size_t i = first; i < nodes_.size(); ++i) {
      const Node& node = nodes_[i];
      if (i != first && !control.item->isAncestorOf(node.item)) break;
      if (!paints(node) || isShade(node.item)) continue;
      const QRectF under = drawnArea(node).intersected(node.visibleArea).intersected(area);
      if (under.width() > 2 && under.height() > 2 &&
          under.width() * under.height() > 0.15 * area.width() * area.height()) {
        return true;
      }
    }
    return false;
  }

  // A control drawn over another: neither holds the other, neither lies in a presentation
  // laid over the other (a sheet's buttons over the screen's), nor says it lies there on
  // purpose.
  void checkControls() {
    std::vector<std::pair<const Node*, QRectF>> controls;
    for (const Node& node : nodes_) {
      if (!isControl(node.item) || node.opacity <= 0.001) continue;
      const QRectF area = node.scene.intersected(node.visibleArea);
      if (area.width() <= 1 || area.height() <= 1) continue;
      if (overlaysOnPurpose(node.item)) continue;
      controls.emplace_back(&node, area);
    }
    std::vector<const QQuickItem*> reported;
    for (std::size_t i = 0; i < controls.size(); ++i) {
      for (std::size_t j = i + 1; j < controls.size(); ++j) {
        const Node& a = *controls[i].first;
        const Node& b = *controls[j].first;
        if (a.item->isAncestorOf(b.item) || b.item->isAncestorOf(a.item)) continue;
        // Each as shown (a row scrolled half out of its list by its shown part); a backdrop
        // over the whole window as the window, wherever a clip shows it.
        const auto shownOf = [&](const Node& node, const QRectF& shown) {
          return node.scene.adjusted(-kSlack, -kSlack, kSlack, kSlack).contains(window_) ? window_
                                                                                          : shown;
        };
        const QRectF shownA = shownOf(a, controls[i].second);
        const QRectF shownB = shownOf(b, controls[j].second);
        const QRectF both = shownA.intersected(shownB);
        if (both.width() <= 2 || both.height() <= 2) continue;
        if (!audit_rules::controlsCollide({shownA, drawsWhere(a, shownB)},
                                          {shownB, drawsWhere(b, shownA)}, window_)) {
          continue;
        }
        if (presentedOver(a, b, false) || presentedOver(b, a, false)) continue;
        const Node& over = a.paintOrder > b.paintOrder ? a : b;
        const Node& under = &over == &a ? b : a;
        if (within(reported, over.item)) continue;
        reported.push_back(over.item);
        report("control", over.item,
               QStringLiteral("drawn over %1 at %2")
                   .arg(auditPath(under.item),
                        sceneText(controls[i].second.intersected(controls[j].second))));
      }
    }
  }

  // The pixel size a text's glyphs are drawn at, before any scale: its font's, or for a Text
  // the layout fits to its box, the fitted size.
  static double drawnPixelSize(const QQuickItem* item) {
    const QFont font = item->property("font").value<QFont>();
    const double nominal = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    const int mode = item->property("fontSizeMode").toInt();
    if (!isText(item) || mode == 0) return nominal;
    const QSizeF content(number(item, "contentWidth"), number(item, "contentHeight"));
    const QSizeF natural(
        item->implicitWidth() - number(item, "leftPadding") - number(item, "rightPadding"),
        item->implicitHeight() - number(item, "topPadding") - number(item, "bottomPadding"));
    return audit_rules::drawnPixelSize(nominal, mode, content, natural);
  }

  // How much the items between `item` and the window scale it up and down.
  static double scaleOf(const QQuickItem* item) {
    return QLineF(item->mapToScene(QPointF(0, 0)), item->mapToScene(QPointF(0, 1))).length();
  }

  // A Text's glyphs in contrast with what is drawn under them, and every text drawn at a size
  // a person can read. The pixels are read only in each text's own box; a text something is
  // painted over (a cover, a scrim over a screen behind a sheet, a badge) is not read, for
  // what lies on it is not what it was drawn on.
  void checkReadable() {
    struct Painter {
      int paintOrder;
      QRectF area;
    };
    std::vector<Painter> painters;
    for (const Node& node : nodes_) {
      if (!paints(node)) continue;
      const QRectF area = drawnArea(node).intersected(node.visibleArea);
      if (!area.isEmpty()) painters.push_back({node.paintOrder, area});
    }
    const double toImageX = drawn_.isNull() ? 0 : drawn_.width() / window_.width();
    const double toImageY = drawn_.isNull() ? 0 : drawn_.height() / window_.height();
    for (const Node& node : nodes_) {
      const bool text = isText(node.item);
      if (!text && !node.item->inherits("QQuickTextInput") &&
          !node.item->inherits("QQuickTextEdit")) {
        continue;
      }
      if (node.item->property("text").toString().trimmed().isEmpty()) continue;
      // Where the glyphs are drawn: a field's typed text within the field, scrolled as it is.
      const QRectF painted =
          text ? paintedArea(node) : paintedArea(node).intersected(node.scene);
      const QRectF shown = painted.intersected(node.visibleArea).intersected(window_);
      if (shown.width() < 1 || shown.height() < 1) continue;  // scrolled or clipped away

      if (const auto small = audit_rules::drawnTooSmall(drawnPixelSize(node.item),
                                                        scaleOf(node.item))) {
        report("size", node.item, *small);
      }

      if (drawn_.isNull()) continue;
      // A sliver of a text (a row cut to a pixel under a sheet's edge) lies on that edge.
      if (audit_rules::showsOnlyASliver(shown, painted)) continue;
      const bool paintedOver = std::any_of(painters.begin(), painters.end(), [&](const Painter& p) {
        if (p.paintOrder <= node.paintOrder) return false;
        const QRectF on = p.area.intersected(shown);
        return on.width() > 1.5 && on.height() > 1.5;
      });
      if (paintedOver) continue;
      const QColor color = colorOf(node.item, "color");
      const QRect box = QRectF(shown.x() * toImageX, shown.y() * toImageY,
                               shown.width() * toImageX, shown.height() * toImageY)
                            .toAlignedRect();
      const auto background = audit_rules::backgroundUnder(drawn_, box, color, node.opacity);
      if (!background) continue;
      // A disabled control is dimmed by design: its text must only still show.
      const double minimum = node.item->isEnabled() ? audit_rules::kMinContrast
                                                    : audit_rules::kMinContrastDisabled;
      if (const auto faint =
              audit_rules::faintAgainst(color, node.opacity, *background, minimum)) {
        report("contrast", node.item, *faint + QStringLiteral(" at ") + sceneText(shown));
      }
    }
  }

  const QRectF window_;
  const bool rightToLeft_;
  const QImage drawn_;  // the window as drawn (for the pixels under a text)
  const QString currency_;  // the tenant's currency, as the money formatter writes it
  const int decimals_;      // and its fraction digits
  std::vector<Node> nodes_;
  int nextPaintOrder_ = 0;
  std::vector<const QQuickItem*> outside_;
  std::vector<const QQuickItem*> cut_;
  std::vector<const QQuickItem*> mirrored_;
  std::vector<const QQuickItem*> unreachable_;
  std::vector<const QQuickItem*> covered_;    // texts found under a cover as drawn
  std::vector<const QQuickItem*> formatted_;  // texts found not as the money formatter writes
  std::map<const QQuickItem*, const QQuickItem*> openers_;  // a popup's item -> its opener
  QList<AuditFinding> findings_;
};

}  // namespace

namespace audit_rules {

bool isNumbersOwnRun(const std::vector<RowPiece>& pieces) {
  bool anyNumber = false;
  bool unitMayFollow = false;  // the last text shown was a number
  for (const RowPiece& piece : pieces) {
    if (piece.numberRun) {
      anyNumber = true;
      unitMayFollow = true;
    } else if (piece.rightToLeftText) {
      if (!unitMayFollow) return false;  // a label before its number, or after the unit
      unitMayFollow = false;
    }
  }
  return anyNumber;
}

namespace {

// How far `inner` reaches past each side of `outer`, named, those past by more than the slack.
QStringList sidesPast(const QRectF& inner, const QRectF& outer) {
  QStringList sides;
  if (outer.left() - inner.left() > kSlack) sides << QStringLiteral("left");
  if (inner.right() - outer.right() > kSlack) sides << QStringLiteral("right");
  if (outer.top() - inner.top() > kSlack) sides << QStringLiteral("top");
  if (inner.bottom() - outer.bottom() > kSlack) sides << QStringLiteral("bottom");
  return sides;
}

double areaOf(const QRectF& rect) { return std::max(0.0, rect.width()) * std::max(0.0, rect.height()); }

}  // namespace

std::optional<QString> pastScrollableEnd(const QRectF& item, const QRectF& reachable) {
  const QStringList sides = sidesPast(item, reachable);
  if (sides.isEmpty()) return std::nullopt;
  return QStringLiteral("lies at %1 of its content, past the %2 of what scrolling reaches %3")
      .arg(sceneText(item), sides.join(QLatin1String(", ")), sceneText(reachable));
}

std::optional<QString> hiddenByClip(const QRectF& item, const QRectF& list, const QRectF& clip,
                                    const ScrollReach& reach) {
  const QRectF listShown = list.intersected(clip);
  if (listShown.width() <= kSlack || listShown.height() <= kSlack) return std::nullopt;
  // Each side of the item comes into view when scrolling can carry it within the clip's side.
  QStringList sides;
  if (clip.left() - (item.left() + reach.right) > kSlack) sides << QStringLiteral("left");
  if ((item.right() - reach.left) - clip.right() > kSlack) sides << QStringLiteral("right");
  if (clip.top() - (item.top() + reach.down) > kSlack) sides << QStringLiteral("top");
  if ((item.bottom() - reach.up) - clip.bottom() > kSlack) sides << QStringLiteral("bottom");
  if (sides.isEmpty()) return std::nullopt;
  return QStringLiteral("lies at %1, its %2 past a clip %3 that no scrolling brings it within")
      .arg(sceneText(item), sides.join(QLatin1String(", ")), sceneText(clip));
}

namespace {

// Whether a fill laid over a list (`over`) lies across a row of it: over a fair part of the
// row's width (half of it, or 24 px), not beside it nor a sliver over its edge (a scroll mark).
bool acrossRow(const QRectF& over, const QRectF& row) {
  const double across = std::min(over.right(), row.right()) - std::max(over.left(), row.left());
  return across > kSlack && across >= std::min(24.0, row.width() / 2);
}

}  // namespace

std::optional<QString> underPinnedCover(const QRectF& row, const QRectF& viewport,
                                        const QRectF& cover, const ScrollReach& reach) {
  const QRectF over = cover.intersected(viewport);
  if (over.width() <= kSlack || over.height() <= kSlack) return std::nullopt;
  if (!acrossRow(over, row)) return std::nullopt;
  if (over.top() <= viewport.top() + kSlack && over.bottom() >= viewport.bottom() - kSlack) {
    return std::nullopt;  // over the whole list: an overlay, not a bar
  }
  if (over.center().y() >= viewport.center().y()) {
    // At the list's end: the row's bottom must come above the cover's top.
    const double under = row.bottom() - reach.up - over.top();
    if (under <= kSlack) return std::nullopt;
    return QStringLiteral("lies at %1; scrolled as far as its list goes, %2 px of it stay under")
        .arg(sceneText(row))
        .arg(under, 0, 'f', 0);
  }
  const double under = over.bottom() - (row.top() + reach.down);
  if (under <= kSlack) return std::nullopt;
  return QStringLiteral("lies at %1; scrolled back as far as its list goes, %2 px of it stay under")
      .arg(sceneText(row))
      .arg(under, 0, 'f', 0);
}

QRectF clearOfCovers(const QRectF& shown, const QRectF& row, const QRectF& viewport,
                     const std::vector<QRectF>& covers) {
  QRectF clear = shown;
  for (const QRectF& cover : covers) {
    const QRectF over = cover.intersected(viewport);
    if (over.width() <= kSlack || over.height() <= kSlack) continue;
    if (!acrossRow(over, row)) continue;
    if (over.top() <= viewport.top() + kSlack && over.bottom() >= viewport.bottom() - kSlack) {
      continue;
    }
    if (over.center().y() >= viewport.center().y()) {
      clear.setBottom(std::min(clear.bottom(), over.top()));
    } else {
      clear.setTop(std::max(clear.top(), over.bottom()));
    }
  }
  return clear;
}

std::optional<QString> laidPastBound(const QRectF& item, const QRectF& parent, const QRectF& bound) {
  const QRectF inside = item.intersected(bound);
  if (inside.width() > kSlack && inside.height() > kSlack) return std::nullopt;
  const QRectF parentInside = parent.intersected(bound);
  if (parentInside.width() <= kSlack || parentInside.height() <= kSlack) return std::nullopt;
  if (sidesPast(parent, bound).isEmpty()) return std::nullopt;  // laid outside its parent
  const QStringList sides = sidesPast(item, bound);
  if (sides.isEmpty()) return std::nullopt;
  return QStringLiteral("lies at %1, past the %2 of the page that shows its parent %3")
      .arg(sceneText(item), sides.join(QLatin1String(", ")), sceneText(bound));
}

std::optional<QString> acrossCardBorder(const QRectF& painted, const QRectF& card) {
  const QRectF inside = painted.intersected(card);
  if (inside.width() <= kSlack || inside.height() <= kSlack) return std::nullopt;
  const QStringList sides = sidesPast(painted, card);
  if (sides.isEmpty()) return std::nullopt;
  return QStringLiteral("draws %1 across the %2 border").arg(sceneText(painted), sides.join(QLatin1String(", ")));
}

bool controlsCollide(const ControlArea& a, const ControlArea& b, const QRectF& window) {
  const QRectF both = a.area.intersected(b.area);
  if (both.width() <= 2 || both.height() <= 2) return false;
  const auto laidOn = [&](const ControlArea& inner, const ControlArea& outer) {
    const QRectF grown = outer.area.adjusted(-kSlack, -kSlack, kSlack, kSlack);
    if (!grown.contains(inner.area)) return false;
    // A backdrop over the whole window takes the taps around what is laid on it.
    if (grown.contains(window)) return true;
    // A tap area that shows nothing there holds what lies on it; a control that draws itself
    // there shows the other drawn on it, however much larger it is.
    return !outer.drawsUnderOther && areaOf(inner.area) <= 0.9 * areaOf(outer.area);
  };
  if (laidOn(a, b) || laidOn(b, a)) return false;
  // Touch areas stretched past their buttons meeting at a seam are not one over the other.
  return areaOf(both) > 0.15 * std::min(areaOf(a.area), areaOf(b.area));
}

std::optional<QString> amountOrderFault(const QString& drawn, const QString& number,
                                        const QString& currencyWhole) {
  const QString wanted = number + QLatin1Char(' ') + currencyWhole;
  if (drawn.contains(wanted)) return std::nullopt;
  return QStringLiteral("reads \u201C%1\u201D from the left, not \u201C%2\u201D").arg(drawn, wanted);
}

bool trailsUnderWiderAmount(const QRectF& child, const QRectF& widest, bool widestIsAmount,
                            bool childHoldsRightToLeftText) {
  if (!widestIsAmount || childHoldsRightToLeftText) return false;
  if (widest.width() <= child.width() + kSlack) return false;
  return std::abs(child.left() - widest.left()) <= kSlack;
}

namespace {

// An sRGB channel (0..1) made linear, as relative luminance weighs it.
double linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
  return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) +
         0.0722 * linear(color.blueF());
}

// Colours closer than this on every channel are taken as one (anti-aliasing, gradients of a
// level or two). No two such colours reach the contrast a text must have (at most about 1.46:1).
constexpr int kSameColour = 24;

bool sameColour(QRgb a, const QColor& b) {
  return std::abs(qRed(a) - b.red()) <= kSameColour &&
         std::abs(qGreen(a) - b.green()) <= kSameColour &&
         std::abs(qBlue(a) - b.blue()) <= kSameColour;
}

// Pixels are counted by colour to within eight levels a channel: 32768 bins.
std::uint32_t binOf(QRgb pixel) {
  return (static_cast<std::uint32_t>(qRed(pixel)) >> 3 << 10) |
         (static_cast<std::uint32_t>(qGreen(pixel)) >> 3 << 5) |
         (static_cast<std::uint32_t>(qBlue(pixel)) >> 3);
}

// The colour most pixels of `box` have (the mean of the pixels in the fullest bin) and how many
// have it, leaving out the pixels `skip` accepts.
template <typename Skip>
std::pair<QColor, int> mostCommonColour(const QImage& image, const QRect& box, Skip skip) {
  std::vector<std::uint32_t> bins;
  bins.reserve(static_cast<std::size_t>(box.width()) * static_cast<std::size_t>(box.height()));
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = box.left(); x <= box.right(); ++x) {
      if (!skip(line[x])) bins.push_back(binOf(line[x]));
    }
  }
  if (bins.empty()) return {QColor(), 0};
  std::sort(bins.begin(), bins.end());
  std::uint32_t best = bins.front();
  std::size_t bestCount = 0;
  for (std::size_t i = 0; i < bins.size();) {
    std::size_t j = i;
    while (j < bins.size() && bins[j] == bins[i]) ++j;
    if (j - i > bestCount) {
      bestCount = j - i;
      best = bins[i];
    }
    i = j;
  }
  std::array<std::uint64_t, 3> sum{};
  std::uint64_t count = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = box.left(); x <= box.right(); ++x) {
      if (skip(line[x]) || binOf(line[x]) != best) continue;
      sum[0] += qRed(line[x]);
      sum[1] += qGreen(line[x]);
      sum[2] += qBlue(line[x]);
      ++count;
    }
  }
  return {QColor(static_cast<int>(sum[0] / count), static_cast<int>(sum[1] / count),
                 static_cast<int>(sum[2] / count)),
          static_cast<int>(count)};
}

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor blendedOver(const QColor& color, double opacity, const QColor& under) {
  const double alpha = std::clamp(color.alphaF() * opacity, 0.0, 1.0);
  const auto mix = [&](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
  return QColor::fromRgbF(static_cast<float>(mix(color.redF(), under.redF())),
                          static_cast<float>(mix(color.greenF(), under.greenF())),
                          static_cast<float>(mix(color.blueF(), under.blueF())));
}

std::optional<QColor> backgroundUnder(const QImage& image, const QRect& box, const QColor& glyph,
                                      double opacity) {
  QRect within = box.intersected(image.rect());
  if (within.isEmpty()) return std::nullopt;
  QImage pixels = image;
  if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32 &&
      image.format() != QImage::Format_ARGB32_Premultiplied) {
    pixels = image.copy(within).convertToFormat(QImage::Format_RGB32);
    within.moveTo(0, 0);
  }
  const auto [mostCommon, count] = mostCommonColour(pixels, within, [](QRgb) { return false; });
  // The colour most of the box has may be the glyphs' own (a heavy figure in a tight box):
  // then what is under them is the colour most of the rest has, if enough of the box has it.
  const QColor drawnGlyph = blendedOver(glyph, opacity, mostCommon);
  if (!sameColour(mostCommon.rgb(), drawnGlyph)) return mostCommon;
  const auto [rest, restCount] =
      mostCommonColour(pixels, within, [&](QRgb pixel) { return sameColour(pixel, drawnGlyph); });
  // Glyphs never fill two thirds of their lines' box: when the rest is less than a third, the
  // glyphs' colour is what fills the box under them.
  const int area = within.width() * within.height();
  if (restCount * 3 >= area) return rest;
  return mostCommon;
}

std::optional<QString> faintAgainst(const QColor& color, double opacity, const QColor& background,
                                    double minimum) {
  const QColor drawn = blendedOver(color, opacity, background);
  const double ratio = contrastRatio(drawn, background);
  if (ratio >= minimum) return std::nullopt;
  return QStringLiteral("%1:1, %2 on %3")
      .arg(ratio, 0, 'f', 2)
      .arg(drawn.name(), background.name());
}

std::optional<QString> drawnTooSmall(double pixelSize, double scale) {
  const double drawn = pixelSize * scale;
  if (drawn >= kMinTextPixels - 0.01) return std::nullopt;
  return QStringLiteral("drawn at %1 px (a %2 px font at a scale of %3)")
      .arg(drawn, 0, 'f', 1)
      .arg(pixelSize, 0, 'f', 1)
      .arg(scale, 0, 'f', 2);
}

double drawnPixelSize(double nominal, int fontSizeMode, const QSizeF& content,
                      const QSizeF& natural) {
  constexpr int kHorizontalFit = 1;
  constexpr int kVerticalFit = 2;
  double ratio = 1;
  if ((fontSizeMode & kHorizontalFit) && natural.width() > 0 && content.width() > 0) {
    ratio = std::min(ratio, content.width() / natural.width());
  }
  if ((fontSizeMode & kVerticalFit) && natural.height() > 0 && content.height() > 0) {
    ratio = std::min(ratio, content.height() / natural.height());
  }
  return nominal * ratio;
}

bool showsOnlyASliver(const QRectF& shown, const QRectF& painted) {
  const auto sliver = [](double shownExtent, double drawnExtent) {
    return shownExtent < std::min(drawnExtent, std::max(3.0, drawnExtent / 4)) - 0.01;
  };
  return sliver(shown.height(), painted.height()) || sliver(shown.width(), painted.width());
}

std::optional<QString> chevronFault(bool pointsLeft, const QRectF& chevron, const QRectF& row,
                                    std::optional<bool> back, bool rightToLeft) {
  const auto side = [](bool left) { return left ? QStringLiteral("left") : QStringLiteral("right"); };
  const double offset = chevron.center().x() - row.center().x();
  // Within the middle third of its row a chevron stands at neither end.
  const bool atAnEnd = std::abs(offset) >= row.width() / 6;
  const bool atLeft = offset < 0;
  if (back.has_value()) {
    const bool kindAtLeft = *back == !rightToLeft;  // a back chevron at the leading end
    const QString kind = *back ? QStringLiteral("a back chevron") : QStringLiteral("a disclosure chevron");
    if (atAnEnd && atLeft != kindAtLeft) {
      return QStringLiteral("%1 stands at the %2 end of its row %3, the %4 end %5")
          .arg(kind, side(atLeft), sceneText(row), rightToLeft ? QStringLiteral("right-to-left")
                                                               : QStringLiteral("left-to-right"),
               *back ? QStringLiteral("trailing") : QStringLiteral("leading"));
    }
    if (pointsLeft != kindAtLeft) {
      return QStringLiteral("%1 points %2 in a %3 layout, away from its %4 end")
          .arg(kind, side(pointsLeft),
               rightToLeft ? QStringLiteral("right-to-left") : QStringLiteral("left-to-right"),
               *back ? QStringLiteral("leading") : QStringLiteral("trailing"));
    }
    return std::nullopt;
  }
  if (!atAnEnd || pointsLeft == atLeft) return std::nullopt;
  return QStringLiteral("points %1 at the %2 end of its row %3")
      .arg(side(pointsLeft), side(atLeft), sceneText(row));
}

namespace {

// What a text shows of itself: direction marks and isolates draw nothing, a no-break space
// draws a space.
QString asDrawn(QString text) {
  QString shown;
  shown.reserve(text.size());
  for (const QChar ch : text) {
    const char16_t c = ch.unicode();
    if (c == 0x200E || c == 0x200F || c == 0x061C || (c >= 0x202A && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069)) {
      continue;
    }
    shown += c == 0x00A0 ? QChar(QLatin1Char(' ')) : ch;
  }
  return shown;
}

// The number a figure reads (its grouping separators aside, Arabic-Indic digits as digits).
std::optional<double> figureValue(const QString& figure) {
  const std::string normal = model::normalizeDigits(figure.toStdString());
  QString plain = QString::fromStdString(normal);
  plain.remove(QLatin1Char(','));
  bool ok = false;
  const double value = plain.toDouble(&ok);
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

namespace {

// A currency other than the tenant's, as texts write it beside an amount: a currency sign ("$",
// "€", "₪", "﷼"), an ISO code ("USD"), a currency abbreviated in Arabic letters with full stops
// ("ر.س", "د.إ", "ر.ع.") or a currency named in Arabic ("دينار", "دولار"). A code or a word
// stands alone, not inside a longer word.
const QRegularExpression& otherCurrency() {
  static const QRegularExpression kOther(QStringLiteral(
      "\\p{Sc}"
      "|(?<![A-Za-z])(?:USD|EUR|GBP|ILS|NIS|SAR|AED|OMR|JOD|KWD|QAR|BHD|EGP|TRY|LBP|IQD|SYP|"
      "MAD|TND|DZD|LYD|YER|SDG|JPY|CNY|INR|CHF|CAD|AUD|XAF|XOF)(?![A-Za-z])"
      "|(?<![\u0621-\u064A])[\u0621-\u064A]{1,2}\\.[\u0621-\u064A]{1,2}\\.?(?![\u0621-\u064A])"
      "|(?<![\u0621-\u064A])(?:\u0634\u064A\u0643\u0644|\u0634\u064A\u0642\u0644|"
      "\u062F\u064A\u0646\u0627\u0631|\u062F\u0631\u0647\u0645|\u0631\u064A\u0627\u0644|"
      "\u062F\u0648\u0644\u0627\u0631|\u064A\u0648\u0631\u0648|\u062C\u0646\u064A\u0647|"
      "\u0644\u064A\u0631\u0629|\u0641\u0631\u0646\u0643)(?![\u0621-\u064A])"));
  return kOther;
}

// One currency named in a text: where it stands, and whether it is the tenant's.
struct CurrencyMark {
  qsizetype at = 0;
  qsizetype size = 0;
  bool tenants = false;
};

}  // namespace

std::optional<QString> notAsFormatted(const QString& text, const QString& currency, int decimals) {
  const QString trimmedCurrency = asDrawn(currency).trimmed();
  if (trimmedCurrency.isEmpty()) return std::nullopt;  // no tenant to read amounts against
  // An amount the money formatter wrote in another currency (its shape: LRI, the number, a
  // space, FSI, the currency, PDI, PDI), whatever that currency is.
  static const QRegularExpression kFormatterShape(
      QStringLiteral("\u2066([^\u2066-\u2069]*[0-9\u0660-\u0669\u06F0-\u06F9][^\u2066-\u2069]*) "
                     "\u2068([^\u2066-\u2069]*)\u2069\u2069"));
  for (auto match = kFormatterShape.globalMatch(text); match.hasNext();) {
    const auto found = match.next();
    const QString other = asDrawn(found.captured(2)).trimmed();
    if (other.isEmpty() || other == trimmedCurrency) continue;
    return QStringLiteral("reads \u201C%1 %2\u201D, an amount in another currency than the "
                          "tenant's \u201C%3\u201D")
        .arg(asDrawn(found.captured(1)).trimmed(), other, trimmedCurrency);
  }
  const QString shown = asDrawn(text);
  // Every currency the text names: the tenant's, then any other not inside one of the tenant's.
  std::vector<CurrencyMark> marks;
  for (qsizetype at = shown.indexOf(trimmedCurrency); at >= 0;
       at = shown.indexOf(trimmedCurrency, at + trimmedCurrency.size())) {
    marks.push_back({at, trimmedCurrency.size(), true});
  }
  const std::size_t tenantMarks = marks.size();
  for (auto match = otherCurrency().globalMatch(shown); match.hasNext();) {
    const auto found = match.next();
    const CurrencyMark mark{found.capturedStart(), found.capturedLength(), false};
    const auto tenants = marks.begin() + static_cast<std::ptrdiff_t>(tenantMarks);
    const bool inTenants = std::any_of(marks.begin(), tenants, [&](const CurrencyMark& own) {
      return mark.at < own.at + own.size && own.at < mark.at + mark.size;
    });
    if (!inTenants) marks.push_back(mark);
  }
  std::sort(marks.begin(), marks.end(),
            [](const CurrencyMark& a, const CurrencyMark& b) { return a.at < b.at; });
  // A figure: digits (Western or Arabic-Indic) with grouping and decimal separators. Its sign
  // is left aside: a view-model may set a minus sign of its own before an amount ("−12.5 ₪").
  static const QRegularExpression kBefore(QStringLiteral(
      "([0-9\u0660-\u0669\u06F0-\u06F9][0-9\u0660-\u0669\u06F0-\u06F9,.\u066B\u066C]*)"
      "(\\s*)$"));
  static const QRegularExpression kAfter(QStringLiteral(
      "^(\\s*)"
      "([0-9\u0660-\u0669\u06F0-\u06F9][0-9\u0660-\u0669\u06F0-\u06F9,.\u066B\u066C]*)"));
  for (const CurrencyMark& mark : marks) {
    const QString named = shown.mid(mark.at, mark.size);
    QString figure;
    QString drawn;
    bool currencyFirst = false;
    const auto before = kBefore.match(shown.left(mark.at));
    if (before.hasMatch()) {
      figure = before.captured(1);
      drawn = figure + before.captured(2) + named;
    } else {
      const auto after = kAfter.match(shown.mid(mark.at + mark.size));
      if (!after.hasMatch()) continue;  // the currency named alone
      figure = after.captured(2);
      drawn = named + after.captured(1) + figure;
      currencyFirst = true;
    }
    // A figure's trailing full stop ends a sentence, not the number.
    while (figure.endsWith(QLatin1Char('.')) || figure.endsWith(QLatin1Char(','))) {
      if (currencyFirst) drawn.chop(1);
      figure.chop(1);
    }
    const auto value = figureValue(figure);
    if (!value) continue;
    if (!mark.tenants) {
      return QStringLiteral("reads \u201C%1\u201D, an amount in another currency than the "
                            "tenant's \u201C%2\u201D")
          .arg(drawn, trimmedCurrency);
    }
    const QString wanted = QString::fromStdString(model::formatNumber(*value, decimals)) +
                           QLatin1Char(' ') + trimmedCurrency;
    if (drawn == wanted) continue;
    return QStringLiteral("reads \u201C%1\u201D where the money formatter writes \u201C%2\u201D")
        .arg(drawn, wanted);
  }
  return std::nullopt;
}

}  // namespace audit_rules

QString auditPath(const QQuickItem* item) {
  QStringList names;
  for (const QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
    if (!up->objectName().isEmpty()) names.prepend(up->objectName());
  }
  QString leaf = typeName(item);
  if (!item->objectName().isEmpty()) leaf += QLatin1Char('#') + item->objectName();
  if (isText(item)) {
    QString text = item->property("text").toString().simplified();
    if (text.size() > 32) text = text.left(31) + QChar(0x2026);
    leaf += QStringLiteral("«%1»").arg(text);
  }
  names.append(leaf);
  return names.join(QLatin1Char('/'));
}

namespace {

// The presentation `item` lies in (a sheet, a cover, a dialog), itself when it is one, or null.
const QQuickItem* presentationOf(const QQuickItem* item) {
  for (const QQuickItem* up = item; up != nullptr; up = up->parentItem()) {
    if (isPresentation(up)) return up;
  }
  return nullptr;
}

// Whether `a` is painted after `b` (neither holding the other): where their branches part, the
// branch of `a` comes later in its parent's paint order (by z, then in declaration order).
bool paintedAfter(const QQuickItem* a, const QQuickItem* b) {
  for (const QQuickItem* aUp = a; aUp->parentItem() != nullptr; aUp = aUp->parentItem()) {
    const QQuickItem* parent = aUp->parentItem();
    if (!parent->isAncestorOf(b)) continue;
    const QQuickItem* bUp = b;
    while (bUp->parentItem() != parent) bUp = bUp->parentItem();
    QList<QQuickItem*> children = parent->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* x, const QQuickItem* y) { return x->z() < y->z(); });
    return children.indexOf(const_cast<QQuickItem*>(aUp)) >
           children.indexOf(const_cast<QQuickItem*>(bUp));
  }
  return false;
}

// The opaque fills in `root`'s tree (not in another presentation laid in it) drawn after `item`
// over what it scrolls in: for each, where it shows (in the window) and the outermost list
// between `item` and it.
void collectPinnedCovers(const QQuickItem* root, const QQuickItem* item, const QQuickItem* scroller,
                         QRectF clip, double opacity,
                         std::vector<std::pair<QRectF, const QQuickItem*>>& found) {
  for (const QQuickItem* child : root->childItems()) {
    if (!child->isVisible() || child == item) continue;
    const double shown = opacity * child->opacity();
    const QRectF scene = child->mapRectToScene(QRectF(0, 0, child->width(), child->height()));
    const QRectF childClip = child->clip() ? clip.intersected(scene) : clip;
    if (child->isAncestorOf(item)) {
      // What scrolls with the item covers nothing of it by scrolling.
      if (child != scroller && !scroller->isAncestorOf(child)) {
        collectPinnedCovers(child, item, scroller, childClip, shown, found);
      }
      continue;
    }
    if (shown <= 0.001 || isPresentation(child) || child == scroller ||
        scroller->isAncestorOf(child) || child->property("overlaysByDesign").toBool()) {
      continue;
    }
    if (isRectangle(child) && shown >= 0.5 && child->rotation() == 0 &&
        colorOf(child, "color").alpha() == 255 && !hasGradient(child) &&
        paintedAfter(child, item)) {
      const QRectF area = scene.intersected(clip);
      if (area.width() > 2 && area.height() > 2) {
        const QQuickItem* list = nullptr;
        for (const QQuickItem* up = item->parentItem(); up != nullptr && !up->isAncestorOf(child);
             up = up->parentItem()) {
          if (isFlickable(up)) list = up;
        }
        if (list != nullptr) found.emplace_back(area, list);
      }
    }
    collectPinnedCovers(child, item, scroller, childClip, shown, found);
  }
}

}  // namespace

QRectF clearOfPinnedCovers(const QQuickItem* item, const QRectF& shown) {
  const QQuickItem* scroller = nullptr;
  for (const QQuickItem* up = item->parentItem(); up != nullptr && scroller == nullptr;
       up = up->parentItem()) {
    if (isFlickable(up)) scroller = up;
  }
  if (scroller == nullptr || item->window() == nullptr) return shown;
  const QQuickItem* layer = presentationOf(item);
  const QQuickItem* root = layer != nullptr ? layer : item->window()->contentItem();
  double opacity = 1;
  for (const QQuickItem* up = root; up != nullptr; up = up->parentItem()) opacity *= up->opacity();
  std::vector<std::pair<QRectF, const QQuickItem*>> found;
  collectPinnedCovers(root, item, scroller, QRectF(-1e6, -1e6, 2e6, 2e6), opacity, found);
  const QRectF row = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  QRectF clear = shown;
  for (const auto& [cover, list] : found) {
    const QRectF viewport =
        list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).intersected(shown);
    clear = audit_rules::clearOfCovers(clear, row, viewport, {cover});
  }
  return clear;
}

QList<AuditFinding> auditWindow(QQuickWindow& window, Qt::LayoutDirection direction,
                                const QImage& drawn) {
  return Audit(window, direction, drawn.isNull() ? window.grabWindow() : drawn).run();
}

}  // namespace dz::ui::testing
