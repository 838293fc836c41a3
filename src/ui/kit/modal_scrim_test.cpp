// The in-place modals and pages, driven as a screen drives them: the owner binds its own flag
// and writes it back when the modal asks to be dismissed.
#include <QPointer>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

using testing::KitWindow;

// A screen that counts taps, with a scrim bound to the screen's own flag.
constexpr char kScrimScreen[] = R"(
  id: screen
  property bool open: true
  property int taps: 0
  property int created: 0
  MouseArea { anchors.fill: parent; onClicked: screen.taps++ }
  ModalScrim {
    objectName: "scrim"
    anchors.fill: parent
    isPresented: screen.open
    maxWidth: 200
    onDismissRequested: screen.open = false
    Rectangle {
      objectName: "cardContent"
      implicitHeight: 100
      property int serial: 0
      Component.onCompleted: serial = ++screen.created
    }
  }
)";

TEST(ModalScrimTest, BackdropDismissesThroughTheOwnerWhichCanPresentItAgain) {
  auto engine = testing::kitEngine();
  KitWindow screen(*engine, kScrimScreen, Qt::RightToLeft);
  ASSERT_TRUE(screen.ok());
  QQuickItem* scrim = screen.item("scrim");

  screen.click({200, 150});  // the card
  EXPECT_TRUE(screen.root()->property("open").toBool());
  screen.click({20, 20});  // the backdrop
  EXPECT_FALSE(screen.root()->property("open").toBool());
  EXPECT_TRUE(KitWindow::waitFor([&] { return !scrim->isVisible(); }));
  EXPECT_EQ(screen.root()->property("taps").toInt(), 0);  // the screen below saw nothing

  // Closed, the screen below takes the taps.
  screen.click({20, 20});
  EXPECT_EQ(screen.root()->property("taps").toInt(), 1);

  // The owner's binding still holds: presenting again shows the scrim, with new content.
  screen.root()->setProperty("open", true);
  EXPECT_TRUE(scrim->property("isPresented").toBool());
  EXPECT_TRUE(scrim->isVisible());
  ASSERT_TRUE(KitWindow::waitFor([&] { return screen.has("cardContent"); }));
  EXPECT_EQ(screen.item("cardContent")->property("serial").toInt(), 2);
  screen.click({20, 20});
  EXPECT_FALSE(screen.root()->property("open").toBool());
}

// Presented again while it still fades out (a cancel and at once the next item), the modal
// shows new content: nothing typed for the last presentation serves the next.
TEST(ModalScrimTest, APresentationWhileTheLastOneFadesOutHasNewContent) {
  auto engine = testing::kitEngine();
  KitWindow screen(*engine, kScrimScreen, Qt::RightToLeft);
  ASSERT_TRUE(screen.ok());
  QPointer<QQuickItem> first = screen.item("cardContent");
  ASSERT_EQ(first->property("serial").toInt(), 1);
  screen.root()->setProperty("open", false);
  screen.root()->setProperty("open", true);
  ASSERT_TRUE(KitWindow::waitFor([&] {
    return screen.has("cardContent") && screen.item("cardContent") != first.data();
  }));
  EXPECT_EQ(screen.item("cardContent")->property("serial").toInt(), 2);
  EXPECT_TRUE(KitWindow::waitFor([&] { return first.isNull(); }));
}

TEST(ModalScrimTest, CardIsCentredAtMostMaxWidthAndKeepsItsMarginsOnNarrowScreens) {
  auto engine = testing::kitEngine();
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    KitWindow wide(*engine, kScrimScreen, direction, {400, 300});
    ASSERT_TRUE(wide.ok());
    EXPECT_EQ(KitWindow::rect(wide.item("modalCard")), QRectF(100, 100, 200, 100));
    EXPECT_EQ(KitWindow::rect(wide.item("cardContent")), QRectF(100, 100, 200, 100));

    KitWindow narrow(*engine, kScrimScreen, direction, {220, 300});
    ASSERT_TRUE(narrow.ok());
    EXPECT_EQ(KitWindow::rect(narrow.item("modalCard")), QRectF(24, 100, 172, 100));
  }
}

// A page with content that keeps state of its own and counts its creations.
constexpr char kPageScreen[] = R"(
  id: screen
  property bool open: false
  property int taps: 0
  property int created: 0
  MouseArea { anchors.fill: parent; onClicked: screen.taps++ }
  FullScreenPage {
    objectName: "page"
    anchors.fill: parent
    open: screen.open
    Rectangle {
      objectName: "pageContent"
      property int serial: 0
      Component.onCompleted: serial = ++screen.created
      property string typed: ""
    }
  }
)";

TEST(FullScreenPageTest, ContentIsCreatedOnEachOpeningAndDestroyedAfterClosing) {
  auto engine = testing::kitEngine();
  KitWindow screen(*engine, kPageScreen, Qt::RightToLeft);
  ASSERT_TRUE(screen.ok());
  QQuickItem* page = screen.item("page");
  EXPECT_FALSE(page->isVisible());
  EXPECT_FALSE(screen.has("pageContent"));
  EXPECT_EQ(screen.root()->property("created").toInt(), 0);

  screen.root()->setProperty("open", true);
  ASSERT_TRUE(screen.has("pageContent"));
  QPointer<QQuickItem> first = screen.item("pageContent");
  first->setProperty("typed", QStringLiteral("12"));
  EXPECT_TRUE(KitWindow::waitFor([&] { return KitWindow::rect(first) == QRectF(0, 0, 400, 300); }));
  screen.click({200, 150});
  EXPECT_EQ(screen.root()->property("taps").toInt(), 0);

  screen.root()->setProperty("open", false);
  EXPECT_TRUE(KitWindow::waitFor([&] { return first.isNull(); }));
  EXPECT_FALSE(page->isVisible());
  screen.click({200, 150});
  EXPECT_EQ(screen.root()->property("taps").toInt(), 1);

  screen.root()->setProperty("open", true);
  ASSERT_TRUE(screen.has("pageContent"));
  QQuickItem* second = screen.item("pageContent");
  EXPECT_EQ(second->property("serial").toInt(), 2);
  EXPECT_EQ(second->property("typed").toString(), QString());
}

// Opened again while it still slides down (a cancel and at once the next opening), the page
// slides back up with new content: nothing of the last opening serves the next.
TEST(FullScreenPageTest, ContentLivesThroughTheSlideOutAndAReopeningMidwayHasNewContent) {
  auto engine = testing::kitEngine();
  KitWindow screen(*engine, kPageScreen, Qt::LeftToRight);
  ASSERT_TRUE(screen.ok());
  screen.root()->setProperty("open", true);
  QPointer<QQuickItem> content = screen.item("pageContent");
  ASSERT_TRUE(KitWindow::waitFor([&] { return KitWindow::rect(content).top() == 0; }));

  screen.root()->setProperty("open", false);
  ASSERT_TRUE(KitWindow::waitFor([&] { return KitWindow::rect(content).top() > 0; }));
  EXPECT_FALSE(content.isNull());  // still there while it slides down
  content->setProperty("typed", QStringLiteral("12"));
  screen.root()->setProperty("open", true);
  ASSERT_TRUE(KitWindow::waitFor([&] {
    return screen.has("pageContent") && screen.item("pageContent") != content.data();
  }));
  QQuickItem* fresh = screen.item("pageContent");
  EXPECT_EQ(fresh->property("serial").toInt(), 2);
  EXPECT_EQ(fresh->property("typed").toString(), QString());
  EXPECT_TRUE(KitWindow::waitFor([&] { return KitWindow::rect(fresh).top() == 0; }));
  EXPECT_TRUE(KitWindow::waitFor([&] { return content.isNull(); }));
}

}  // namespace
}  // namespace dz::ui
