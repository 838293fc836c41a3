// The link tap bridge reads the page half's reports: each well-formed report reaches its handler
// with the press it names; a report without the bridge's key, or malformed in any part, reaches
// none.
#include "ui/admin/link_tap_bridge.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dz::ui {
namespace {

TEST(LinkTapBridge, EachWellFormedReportReachesItsHandlerAndNothingElseDoes) {
  std::vector<std::string> heard;
  LinkTapBridge::Handlers handlers;
  handlers.pressBegun = [&](const QString& press) {
    heard.push_back("press " + press.toStdString());
  };
  handlers.pressHandled = [&](const QString& press) {
    heard.push_back("handled " + press.toStdString());
  };
  handlers.linkTapped = [&](const QString& press, const QUrl& url, const QString& written) {
    heard.push_back("link " + press.toStdString() + " " + written.toStdString() +
                    (url.isValid() && url.host() == QLatin1String("help.example.org") ? ""
                                                                                      : " unread"));
  };
  handlers.documentMade = [&](const QUrl& url) {
    heard.push_back("document " + url.toString().toStdString());
  };
  const LinkTapBridge bridge(handlers);
  // The key is in the page half alone.
  const QRegularExpression keyInScript(QStringLiteral("var reportKey = '([0-9a-f]{32})'"));
  const auto found = keyInScript.match(bridge.pageScript());
  ASSERT_TRUE(found.hasMatch());
  const QString key = found.captured(1);

  struct Case {
    const char* report;  // after the key and a space
    const char* heard;   // nullptr: nothing
  };
  const Case cases[] = {
      {"press 9ab.1", "press 9ab.1"},
      {"press A-z.09", "press A-z.09"},
      {"handled 9ab.1", "handled 9ab.1"},
      {"link 9ab.1 https://help.example.org/a?b=|", "link 9ab.1 https://help.example.org/a?b=|"},
      {"document https://start.example.com/page", "document https://start.example.com/page"},
      {"press 9ab.4 mouse", nullptr},
      {"press 9a_b", nullptr},
      {"press  9ab.4", nullptr},
      {"press", nullptr},
      {"handled", nullptr},
      {"handled 9ab.1 more", nullptr},
      {"handled 0123456789012345678901234567890123456789012345678901234567890123456789", nullptr},
      {"link 9ab.1", nullptr},
      {"link 9ab.1 relative/address", nullptr},
      {"link https://help.example.org/a", nullptr},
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
      EXPECT_EQ(heard, std::vector<std::string>{c.heard});
    }
    // The page's own console, without the key or with another, is never a report.
    heard.clear();
    bridge.consoleMessage(QString::fromUtf8(c.report));
    bridge.consoleMessage(QString(key).replace(0, 1, key[0] == QLatin1Char('0') ? u'1' : u'0') +
                          QLatin1Char(' ') + QString::fromUtf8(c.report));
    bridge.consoleMessage(key + QString::fromUtf8(c.report));
    EXPECT_TRUE(heard.empty());
  }
}

}  // namespace
}  // namespace dz::ui
