// Watching the frames a page adds costs in proportion to what it added: a page that adds 10,000
// frames, a hundred at a time, gets through them, and the rep's link tapped after them opens once.
// The longest turn of the app's event loop meanwhile is printed, not asserted: it depends on the
// machine. The page's own work takes one to two minutes on an idle 8-core machine and several
// times that beside a full parallel run, so this test has four times the usual time (its
// module's SLOW_TESTS) and waits up to 15 minutes, within it.
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "ui/admin/testing/link_page.h"
#include "ui/admin/testing/web_test_main.h"

namespace dz::ui {
namespace {

class LinkFramesAdded : public testing::LinkPage {};

TEST_F(LinkFramesAdded, APageAddingTenThousandFramesStillOpensTheLinkTappedAfterThem) {
  ASSERT_TRUE(show(R"page(
<a id="link" class="box" style="top: 10px" href="https://grab.example.net/after">after</a>
<div id="frames" style="position: absolute; left: 300px; top: 0; width: 10px; height: 10px;
     overflow: hidden"></div>
<script>
// Adds `total` empty frames, `batch` in each task, then says how long it took in its title.
function addFrames(total, batch) {
  const holder = document.getElementById('frames');
  const from = performance.now();
  let added = 0;
  (function next() {
    for (let i = 0; i < batch && added < total; ++i, ++added) {
      const frame = document.createElement('iframe');
      frame.style.cssText = 'width: 1px; height: 1px; border: 0';
      holder.appendChild(frame);
    }
    if (added < total) {
      setTimeout(next, 0);
    } else {
      document.title = 'added ' + added + ' in ' + Math.round(performance.now() - from) + ' ms';
    }
  })();
}
ready();
</script>)page"));
  probe->run("addFrames(10000, 100)");
  auto last = std::chrono::steady_clock::now();
  std::chrono::steady_clock::duration longestTurn{};
  ASSERT_TRUE(window->waitFor([&] {
    const auto now = std::chrono::steady_clock::now();
    longestTurn = std::max(longestTurn, now - last);
    last = now;
    return view->property("title").toString().startsWith(QStringLiteral("added 10000 "));
  }, std::chrono::minutes(15)));
  const auto longestMs =
      std::chrono::duration_cast<std::chrono::milliseconds>(longestTurn).count();
  std::printf("%s; the app's longest turn meanwhile: %lld ms\n",
              view->property("title").toString().toStdString().c_str(),
              static_cast<long long>(longestMs));
  RecordProperty("longestTurnMs", std::to_string(longestMs));
  EXPECT_EQ(probe->evaluate("document.querySelectorAll('iframe').length"), QVariant(10000));
  tap("link");
  EXPECT_TRUE(window->waitFor([&] { return !opener.opened.empty(); }));
  expectOpenedBeforeTheBarrier({"https://grab.example.net/after"});
}

}  // namespace
}  // namespace dz::ui
