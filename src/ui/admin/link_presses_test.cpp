// The rep's presses a page names: which are in hand for the page's reports, however late the page
// answers, and when they end.
#include "ui/admin/link_presses.h"

#include <gtest/gtest.h>

#include <deque>

namespace dz::ui {
namespace {

using Tokens = std::deque<QString>;

// A busy page answers late and for several presses at once: each press it names is in hand, in the
// order it named them, until it says it has handled that press, whatever it says of the others.
TEST(LinkPresses, EachPressThePageNamesIsInHandUntilThePageHasHandledIt) {
  LinkPresses presses;
  EXPECT_TRUE(presses.inHand().empty());
  EXPECT_FALSE(presses.inHand("a.1"));  // never named: nothing lends itself to it

  ASSERT_TRUE(presses.begun("a.1"));
  ASSERT_TRUE(presses.begun("a.2"));
  ASSERT_TRUE(presses.begun("b.1"));  // another frame's script
  EXPECT_EQ(presses.inHand(), (Tokens{"a.1", "a.2", "b.1"}));
  presses.handled("a.2");
  EXPECT_EQ(presses.inHand(), (Tokens{"a.1", "b.1"}));
  EXPECT_TRUE(presses.inHand("a.1"));
  EXPECT_FALSE(presses.inHand("a.2"));
  presses.handled("x.9");  // a press it never named changes nothing
  EXPECT_EQ(presses.inHand(), (Tokens{"a.1", "b.1"}));

  // A token names one press, once: named again, after it ended or while in hand, it is refused.
  EXPECT_FALSE(presses.begun("a.2"));
  EXPECT_FALSE(presses.begun("a.1"));
  EXPECT_EQ(presses.inHand(), (Tokens{"a.1", "b.1"}));
}

// A new top document ends every press the old one had not handled; the new one's presses are in
// hand as it names them, and a token of the old page stays used.
TEST(LinkPresses, ANewTopDocumentEndsThePressesTheOldOneHadNotHandled) {
  LinkPresses presses;
  ASSERT_TRUE(presses.begun("old.1"));
  ASSERT_TRUE(presses.begun("old.2"));
  presses.endAll();
  EXPECT_TRUE(presses.inHand().empty());
  EXPECT_FALSE(presses.begun("old.2"));
  ASSERT_TRUE(presses.begun("new.1"));
  EXPECT_EQ(presses.inHand(), (Tokens{"new.1"}));
}

// However many presses a page names without ever handling them, only the newest stay in hand, and
// every token it used stays refused while far more presses than are kept come after it.
TEST(LinkPresses, OnlyTheNewestPressesStayInHand) {
  LinkPresses presses;
  for (std::size_t i = 0; i < LinkPresses::kMostKept + 4; ++i) {
    ASSERT_TRUE(presses.begun(QStringLiteral("t.%1").arg(i)));
  }
  ASSERT_EQ(presses.inHand().size(), LinkPresses::kMostKept);
  EXPECT_EQ(presses.inHand().front(), QStringLiteral("t.4"));
  EXPECT_FALSE(presses.inHand("t.3"));
  EXPECT_FALSE(presses.begun("t.0"));
}

}  // namespace
}  // namespace dz::ui
