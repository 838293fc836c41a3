/*
 * Tests the sync state vocabulary from the plain functions up to the QML view. The first three
 * tests check looks, colours and sentences against literal expectations. The last two create
 * SyncStateDescription: one compares its text with what syncStateDescription returns, so the view
 * and the C++ function cannot drift apart, and the other measures its alignment in both layout
 * directions.
 */
#include "ui/kit/sync_state.h"

#include <QQuickItem>
#include <gtest/gtest.h>

#include "model/colors.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/icon_vocabulary.h"
#include "ui/kit/testing/kit_window.h"
#include "ui/kit/theme.h"

namespace dz::ui {
namespace {

TEST(SyncStateTest, TitleIconAndToneOfEachCode) {
  const struct {
    int code;
    std::string_view title;
    std::string_view icon;
    SyncTone tone;
  } table[] = {
      {0, "متزامن", "cloudCheck", SyncTone::ok},
      {1, "بانتظار المزامنة", "refresh", SyncTone::accent},
      {2, "جارٍ الاتصال…", "refresh", SyncTone::accent},
      {3, "تعذّرت المزامنة", "cloudOff", SyncTone::warn},
      {4, "جاهز للمزامنة", "cloudOff", SyncTone::accent},
      {5, "غير متصل", "cloudOff", SyncTone::warn},
      // Codes the app state never computes look like "offline".
      {-1, "غير متصل", "cloudOff", SyncTone::warn},
      {6, "غير متصل", "cloudOff", SyncTone::warn},
  };
  for (const auto& row : table) {
    const SyncStateLook look = syncStateLook(row.code);
    EXPECT_EQ(look.title, row.title) << row.code;
    EXPECT_EQ(look.icon, row.icon) << row.code;
    EXPECT_EQ(look.tone, row.tone) << row.code;
    // Icon names are plain strings, so a misspelt one would still compile; this looks each one up
    // in the icon vocabulary and rejects the question mark symbol.
    EXPECT_NE(iconSymbolName(look.icon), "questionmark") << row.code;
  }
}

// The accent keeps its lightness and chroma and changes only its hue, from 50 to 195 in move mode.
// The ok and warn tones are checked with the mode on, where a wrongly applied accent would show.
TEST(SyncStateTest, ToneColoursFollowTheConsoleMode) {
  EXPECT_EQ(syncToneColor(SyncTone::ok, true), model::oklchColor(0.50, 0.10, 145));
  EXPECT_EQ(syncToneColor(SyncTone::warn, true), model::oklchColor(0.72, 0.13, 75));
  EXPECT_EQ(syncToneColor(SyncTone::accent, false), model::oklchColor(0.56, 0.115, 50));
  EXPECT_EQ(syncToneColor(SyncTone::accent, true), model::oklchColor(0.56, 0.115, 195));
}

// Code 3 appears twice because it is the only one whose sentence depends on the retry flag; codes
// 0 and 1 share one sentence.
TEST(SyncStateTest, SentencesAndTheLastSyncLine) {
  const std::string_view shared = "تتم مزامنة الطلبات والمدفوعات تلقائيًا.";
  const struct {
    int code;
    bool retry;
    std::string_view sentence;
  } table[] = {
      {0, false, shared},
      {1, true, shared},
      {2, false, "جارٍ الاتصال بالخادم ومزامنة العمليات المحفوظة على الجهاز."},
      {3, true, "تعذّرت المزامنة — العمليات محفوظة على الجهاز وستُعاد المحاولة."},
      {3, false,
       "تعذّرت المزامنة — العمليات محفوظة على الجهاز. راجع السبب أدناه أو اضغط مزامنة الآن."},
      {4, false, "العمليات محفوظة على الجهاز وستُرفع تلقائيًا عند اكتمال الاتصال."},
      {5, true, "كل العمليات تُحفظ على الجهاز وتُرفع عند عودة الاتصال."},
  };
  for (const auto& row : table) {
    EXPECT_EQ(syncStateSentence(row.code, row.retry), row.sentence) << row.code;
  }

  // lastSync is appended as given, so the dash and a time take the same path.
  EXPECT_EQ(syncStateDescription(0, false, "—"), std::string(shared) + "\nآخر مزامنة: —");
  EXPECT_EQ(syncStateDescription(5, false, "09:05"),
            "كل العمليات تُحفظ على الجهاز وتُرفع عند عودة الاتصال.\nآخر مزامنة: 09:05");
}

TEST(SyncStateTest, DescriptionViewFollowsTheAppStatesValues) {
  auto engine = testing::kitEngine();
  auto view = testing::createQml(*engine,
                                 "import Dz.Kit\n"
                                 "SyncStateDescription { width: 300; code: 3; lastSync: \"—\" }");
  ASSERT_TRUE(view);
  // Reads the sentence from the second of the view's two child items. It is a lambda so that each
  // call fetches the current text after a property change.
  const auto text = [&] {
    const auto children = qobject_cast<QQuickItem*>(view.get())->childItems();
    EXPECT_EQ(children.size(), 2);
    return children.value(1)->property("text").toString().toStdString();
  };
  // willAutoRetry has not been set yet, so this also pins its default to behave like false.
  EXPECT_EQ(text(), syncStateDescription(3, false, "—"));
  // Changing the properties on the live view checks that its text is bound to them and not just
  // computed once at creation.
  view->setProperty("willAutoRetry", true);
  view->setProperty("lastSync", QStringLiteral("09:05"));
  EXPECT_EQ(text(), syncStateDescription(3, true, "09:05"));
}

// The title row and the sentence under it start at the same edge: the right one in a
// right-to-left screen, the left one in a left-to-right screen.
TEST(SyncStateDescriptionTest, TitleRowAndSentenceShareTheLeadingEdge) {
  auto engine = testing::kitEngine();
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    const bool rtl = direction == Qt::RightToLeft;
    testing::KitWindow window(*engine,
                              "SyncStateDescription { objectName: \"description\"; x: 20; "
                              "width: 300; code: 3; lastSync: \"09:05\" }",
                              direction);
    ASSERT_TRUE(window.ok());
    // The view spans 20..320, so the icon must end at 320 right to left and start at 20 left to
    // right.
    const QRectF whole = testing::KitWindow::rect(window.item("description"));
    const QRectF icon = testing::KitWindow::rect(window.item("syncStateIcon"));
    // Measures the drawn text and not the item's box: a Text item can be wider than its text, and
    // the box alone would not reveal a wrong alignment.
    const QRectF sentence = testing::KitWindow::inkRect(window.item("syncStateSentence"));
    if (rtl) {
      EXPECT_EQ(icon.right(), whole.right());
      // The drawn text gets a tolerance of 1, while the icon's edge above must match exactly.
      EXPECT_NEAR(sentence.right(), whole.right(), 1);
    } else {
      EXPECT_EQ(icon.left(), whole.left());
      EXPECT_NEAR(sentence.left(), whole.left(), 1);
    }
    EXPECT_LT(sentence.width(), whole.width());  // the check means something: a short line
  }
}

}  // namespace
}  // namespace dz::ui
