// Which of the rep's link activations open, from the reports of every frame of a page in the order
// a busy page, a finger, a mouse or Enter hands them over: each act of the rep opens the first
// link it activated, once, with the press that brought it and its own refused navigation.
#include "ui/admin/link_openings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dz::ui {
namespace {

constexpr double kGap = 600;

// One report or refusal, as the controller hands it on.
struct Step {
  enum Kind { begun, ended, refusal, clicked, replaced } kind;
  const char* press = "";  // the press's token ("" for a click no press brought)
  const char* url = "";    // a refused navigation's address, or the link a click activated
  int count = 1;           // a click's count
  double pressedAt = 0;    // a click's times
  double releasedAt = 0;
};

Step pressOf(const char* token) { return {Step::begun, token}; }
Step handledOf(const char* token) { return {Step::ended, token}; }
Step refusedOf(const char* url) { return {Step::refusal, "", url}; }
Step clickOf(const char* token, int count, double pressedAt, const char* url = "") {
  return {Step::clicked, token, url, count, pressedAt, pressedAt + 20};
}
Step newDocument() { return {Step::replaced}; }

// Runs `steps` on fresh openings: the links that opened, in order.
std::vector<std::string> opened(const std::vector<Step>& steps) {
  LinkOpenings openings(kGap);
  std::vector<std::string> result;
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::begun:
        openings.pressBegun(QString::fromUtf8(step.press));
        break;
      case Step::ended:
        openings.pressHandled(QString::fromUtf8(step.press));
        break;
      case Step::refusal:
        openings.linkNavigationRefused(QUrl(QString::fromUtf8(step.url)));
        break;
      case Step::replaced:
        openings.documentMade();
        break;
      case Step::clicked: {
        LinkClick click;
        click.press = QString::fromUtf8(step.press);
        click.count = step.count;
        click.pressedAt = step.pressedAt;
        click.releasedAt = step.releasedAt;
        click.link = QUrl(QString::fromUtf8(step.url));
        click.written = QString::fromUtf8(step.url);
        if (openings.clicked(click)) result.emplace_back(step.url);
        break;
      }
    }
  }
  return result;
}

constexpr const char* kA = "https://grab.example.net/a";
constexpr const char* kB = "https://grab.example.net/b";
constexpr const char* kC = "https://grab.example.net/c";
constexpr const char* kD = "https://grab.example.net/d";
using Opened = std::vector<std::string>;

// Acts, as the engine counts their clicks, in whatever frames they land, and however late a busy
// page hands over its presses and clicks.
TEST(LinkOpenings, EachActOpensTheFirstLinkItActivatedOnce) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
    Opened opened;
  };
  const Row rows[] = {
      {"a tap", {pressOf("a"), refusedOf(kA), clickOf("a", 1, 1000, kA)}, {kA}},
      {"two taps 150 ms apart on a busy page: both presses come before either click",
       {pressOf("a"), pressOf("b"), refusedOf(kA), clickOf("a", 1, 1000, kA), refusedOf(kB),
        clickOf("b", 1, 1150, kB)},
       {kA, kB}},
      {"four taps 150 ms apart on a busy page",
       {pressOf("a"), pressOf("b"), pressOf("c"), pressOf("d"), refusedOf(kA),
        clickOf("a", 1, 1000, kA), refusedOf(kB), clickOf("b", 1, 1150, kB), refusedOf(kC),
        clickOf("c", 1, 1300, kC), refusedOf(kD), clickOf("d", 1, 1450, kD)},
       {kA, kB, kC, kD}},
      {"a link, then plain text 600 ms later",
       {pressOf("a"), pressOf("t"), refusedOf(kA), clickOf("a", 1, 1000, kA),
        clickOf("t", 1, 1600)},
       {kA}},
      {"a double click on one link",
       {pressOf("a"), refusedOf(kA), clickOf("a", 1, 1000, kA), pressOf("b"), refusedOf(kA),
        clickOf("b", 2, 1100, kA)},
       {kA}},
      {"a double click whose second click lands in a frame on another address",
       {pressOf("a"), refusedOf(kA), clickOf("a", 1, 1000, kA), pressOf("f.1"), refusedOf(kB),
        clickOf("f.1", 2, 1100, kB)},
       {kA}},
      {"a double click on a busy page: both presses first",
       {pressOf("a"), pressOf("b"), refusedOf(kA), clickOf("a", 1, 1000, kA), refusedOf(kA),
        clickOf("b", 2, 1100, kA)},
       {kA}},
      {"a triple click whose middle click no document saw",
       {pressOf("a"), refusedOf(kA), clickOf("a", 1, 1000, kA), pressOf("c"), refusedOf(kB),
        clickOf("c", 3, 1400, kB)},
       {kA}},
      {"a double click whose first click was on text",
       {pressOf("t"), clickOf("t", 1, 1000), pressOf("b"), refusedOf(kB),
        clickOf("b", 2, 1100, kB)},
       {kB}},
      {"a click counted 2 long after the act's last click begins an act of its own",
       {pressOf("a"), refusedOf(kA), clickOf("a", 1, 1000, kA), pressOf("b"), refusedOf(kB),
        clickOf("b", 2, 1000 + 20 + kGap + 1, kB)},
       {kA, kB}},
      {"a click counted 2 that came before the act's last release begins an act of its own",
       {pressOf("a"), refusedOf(kA), clickOf("a", 1, 1000, kA), pressOf("b"), refusedOf(kB),
        clickOf("b", 2, 900, kB)},
       {kA, kB}},
      {"a second click counted 1 begins an act of its own",
       {pressOf("a"), refusedOf(kA), clickOf("a", 1, 1000, kA), pressOf("b"), refusedOf(kA),
        clickOf("b", 1, 1100, kA)},
       {kA, kA}},
      {"Enter twice (counted 0)",
       {pressOf("k.1"), refusedOf(kA), clickOf("k.1", 0, 1000, kA), pressOf("k.2"),
        refusedOf(kA), clickOf("k.2", 0, 1050, kA)},
       {kA, kA}},
      {"a double click whose first click loaded a link of the start host inside",
       {pressOf("a"), clickOf("a", 1, 1000, "https://start.example.com/next"), newDocument(),
        pressOf("b"), refusedOf(kB), clickOf("b", 2, 1100, kB)},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(opened(row.steps), row.opened);
  }
}

// A link opens only with the press that brought it, still in hand, and its own navigation,
// refused while that press was in hand and before the report.
TEST(LinkOpenings, ALinkOpensOnlyWithItsPressAndItsOwnRefusedNavigation) {
  struct Row {
    const char* name;
    std::vector<Step> steps;
    Opened opened;
  };
  const Row rows[] = {
      {"no refused navigation", {pressOf("a"), clickOf("a", 1, 1000, kA)}, {}},
      {"a refused navigation to another address", {pressOf("a"), refusedOf(kB), clickOf("a", 1, 1000, kA)}, {}},
      {"a navigation refused while no press was in hand",
       {refusedOf(kA), pressOf("a"), clickOf("a", 1, 1000, kA)},
       {}},
      {"a navigation refused after the report",
       {pressOf("a"), clickOf("a", 1, 1000, kA), refusedOf(kA)},
       {}},
      {"a navigation refused while only an earlier press was in hand",
       {pressOf("x"), refusedOf(kA), handledOf("x"), pressOf("a"), clickOf("a", 1, 1000, kA)},
       {}},
      {"a press no document received", {refusedOf(kA), clickOf("never", 1, 1000, kA)}, {}},
      {"a click no press brought", {pressOf("a"), refusedOf(kA), clickOf("", 1, 1000, kA)}, {}},
      {"a press the document handled before its click",
       {pressOf("a"), refusedOf(kA), handledOf("a"), clickOf("a", 1, 1000, kA)},
       {}},
      {"a press of a page a new top document replaced",
       {pressOf("a"), refusedOf(kA), newDocument(), clickOf("a", 1, 1000, kA)},
       {}},
      {"one press reported twice opens once",
       {pressOf("a"), refusedOf(kA), refusedOf(kA), clickOf("a", 1, 1000, kA),
        clickOf("a", 1, 5000, kA)},
       {kA}},
      {"a token used before names no press again",
       {pressOf("a"), clickOf("a", 1, 1000), pressOf("a"), refusedOf(kA),
        clickOf("a", 1, 5000, kA)},
       {}},
      {"the navigation of one press goes with no other press's report",
       {pressOf("a"), refusedOf(kA), clickOf("a", 1, 1000), pressOf("b"),
        clickOf("b", 1, 5000, kA)},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(opened(row.steps), row.opened);
  }
}

// However much a page sends, only the newest presses and navigations wait: after 10,000 presses
// never answered and 10,000 navigations refused during them, the rep's next tap opens once.
TEST(LinkOpenings, UnansweredPressesAndNavigationsStayBounded) {
  std::vector<Step> steps;
  std::vector<std::string> tokens;
  tokens.reserve(10000);
  for (int i = 0; i < 10000; ++i) tokens.push_back("p." + std::to_string(i));
  for (const std::string& token : tokens) {
    steps.push_back(pressOf(token.c_str()));
    steps.push_back(refusedOf(kB));
  }
  steps.push_back(pressOf("a"));
  steps.push_back(refusedOf(kA));
  steps.push_back(clickOf("a", 1, 1000, kA));
  steps.push_back(clickOf("p.9999", 1, 5000, kB));
  EXPECT_EQ(opened(steps), (Opened{kA, kB}));
}

}  // namespace
}  // namespace dz::ui
