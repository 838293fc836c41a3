// The link tap bridge reads the page half's reports: each well-formed report reaches its handler
// with the press it names (a click's with its count, times and link); a report without the
// bridge's key, or malformed in any part, reaches none.
#include "ui/admin/link_tap_bridge.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dz::ui {
namespace {

// One bridge takes every row of a table, first in its proper form and then in three spoiled ones,
// and a shared list shows which handlers ran.
TEST(LinkTapBridge, EachWellFormedReportReachesItsHandlerAndNothingElseDoes) {
  std::vector<std::string> heard;
  LinkTapBridge::Handlers handlers;
  handlers.pressBegun = [&](const QString& press) {
    heard.push_back("press " + press.toStdString());
  };
  handlers.pressHandled = [&](const QString& press) {
    heard.push_back("handled " + press.toStdString());
  };
  handlers.clicked = [&](const LinkClick& click) {
    // Times are multiplied by 1000 before they become whole numbers, so that a lost fraction
    // shows: 12.5 reads 12500, where a cut one would read 12000.
    std::string text = "click " + (click.press.isEmpty() ? std::string("-") : click.press.toStdString()) +
                       " " + std::to_string(click.count) + " " +
                       std::to_string(static_cast<long long>(click.pressedAt * 1000)) + " " +
                       std::to_string(static_cast<long long>(click.releasedAt * 1000));
    // The parsed address is checked beside its text: a click whose `link` has another host gains "
    // unread" and matches no expected line.
    if (!click.written.isEmpty()) {
      text += " " + click.written.toStdString() +
              (click.link.isValid() && click.link.host() == QLatin1String("help.example.org")
                   ? ""
                   : " unread");
    }
    heard.push_back(text);
  };
  handlers.documentMade = [&](const QUrl& url) {
    heard.push_back("document " + url.toString().toStdString());
  };
  const LinkTapBridge bridge(handlers);
  // The key is in the page half alone.
  const QRegularExpression keyInScript(QStringLiteral("var reportKey = '([0-9a-f]{32})'"));
  // The key is four 32-bit words of eight hexadecimal digits each, zeros kept, hence exactly 32.
  const auto found = keyInScript.match(bridge.pageScript());
  // Ends the test at once: without the key every refused report below would pass for the wrong
  // reason.
  ASSERT_TRUE(found.hasMatch());
  const QString key = found.captured(1);

  struct Case {
    const char* report;  // after the key and a space
    const char* heard;   // nullptr: nothing
  };
  // Several refused clicks differ from a good one in a single part: "7." has a point but no
  // fraction, "8e3" is not plain digits, 1000 has four digits, and a doubled space leaves an empty
  // part where the count belongs.
  const Case cases[] = {
      {"press 9ab.1", "press 9ab.1"},
      {"press A-z.09", "press A-z.09"},
      {"handled 9ab.1", "handled 9ab.1"},
      {"click 9ab.1 2 1797415584669.3 1797415584700 https://help.example.org/a?b=|",
       "click 9ab.1 2 1797415584669300 1797415584700000 https://help.example.org/a?b=|"},
      {"click - 1 12.5 13.25", "click - 1 12500 13250"},
      {"click 9ab.1 0 7 7", "click 9ab.1 0 7000 7000"},
      {"document https://start.example.com/page", "document https://start.example.com/page"},
      {"press 9ab.4 mouse", nullptr},
      {"press 9a_b", nullptr},
      {"press  9ab.4", nullptr},
      {"press", nullptr},
      {"handled", nullptr},
      {"handled 9ab.1 more", nullptr},
      {"handled 0123456789012345678901234567890123456789012345678901234567890123456789", nullptr},
      {"click 9ab.1 1 7", nullptr},
      {"click 9ab.1 1 7 8 relative/address", nullptr},
      {"click 9ab.1 x 7 8", nullptr},
      {"click 9ab.1 1000 7 8", nullptr},
      {"click 9ab.1 -1 7 8", nullptr},
      {"click 9ab.1 1 7. 8", nullptr},
      {"click 9ab.1 1 7 8e3", nullptr},
      {"click 9ab.1 1 NaN 8", nullptr},
      {"click 9a_b 1 7 8", nullptr},
      {"click 9ab.1  1 7 8", nullptr},
      {"click https://help.example.org/a 1 7 8", nullptr},
      {"link 9ab.1 https://help.example.org/a", nullptr},
      {"document relative", nullptr},
      {"stranger 9ab.1", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    heard.clear();
    bridge.consoleMessage(key + QLatin1Char(' ') + QString::fromUtf8(c.report));
    if (c.heard == nullptr) {
      EXPECT_TRUE(heard.empty()) << heard.front();
    } else {
      // The whole list is compared, so a second handler, or the right one called twice, fails too.
      EXPECT_EQ(heard, std::vector<std::string>{c.heard});
    }
    // The page's own console, without the key or with another, is never a report.
    heard.clear();
    bridge.consoleMessage(QString::fromUtf8(c.report));
    // Changing the first digit keeps the length, so only the key's text is wrong: a leading 0
    // becomes 1, any other digit 0.
    bridge.consoleMessage(QString(key).replace(0, 1, key[0] == QLatin1Char('0') ? u'1' : u'0') +
                          QLatin1Char(' ') + QString::fromUtf8(c.report));
    // Here the key is right but the space is gone: the report's first letter stands in its place.
    bridge.consoleMessage(key + QString::fromUtf8(c.report));
    EXPECT_TRUE(heard.empty());
  }
}

}  // namespace
}  // namespace dz::ui
