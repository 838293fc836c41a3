#pragma once
// LinkPresses: the rep's presses on a web view's pages (a mouse button's, a finger's, Enter's) that
// a page is handling, each under the name (token) the page's link tap script gave it as the press
// reached its document. Nothing here is timed: a page busy for seconds handles a press as late as
// it likes.
//
// A press is in hand from the moment the page says it began (begun) until the page says it has
// handled it or the press opened a link (handled), or a new top document replaces the page that
// received it (endAll). Only a document that received the press names it, so a press no document
// received (one the engine dropped before the view's first page came, or while a busy page was
// being replaced) is never in hand and lends itself to nothing. Which presses make one act of the
// rep, and which act has opened a link, the page's script tells from the engine's own click counts;
// here a press opens at most one link. A token names one press, once: a token used before, or a
// press no longer in hand, lends itself to nothing.
//
// Not thread-safe; the web view's controller uses it on the GUI thread.
#include <QString>

#include <cstddef>
#include <deque>
#include <vector>

namespace dz::ui {

class LinkPresses {
 public:
  // Presses kept in hand at most; older ones go first.
  static constexpr std::size_t kMostKept = 16;

  // The page began to handle a press it names `token`: in hand from now. False, and nothing
  // changes, when the page used that token before.
  bool begun(const QString& token);
  // The page has handled the press it named `token`.
  void handled(const QString& token);
  // A new top document replaced the page: every press it had not handled ends.
  void endAll() { inHand_.clear(); }

  // Whether the press the page named `token` is in hand.
  bool inHand(const QString& token) const;
  // Every press in hand, oldest first.
  const std::deque<QString>& inHand() const { return inHand_; }

 private:
  std::deque<QString> inHand_;  // oldest first
  // Tokens the page has used, newest last, so that none is in hand twice.
  std::deque<QString> usedTokens_;
};

}  // namespace dz::ui
