// The PIN pad over a real app state in virtual time: the answers of unlock turned into messages,
// the 0.65 s settle, the lockout and its minutes, the session-expired card, and a pad that goes
// away while its timers run.
#include <QKeyEvent>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "services/auth/keychain_store.h"
#include "services/auth/lockout_state.h"
#include "state/app_state.h"
#include "state/testing/session_test_support.h"
#include "state/testing/app_harness.h"
#include "ui/login/login_view_model.h"
#include "ui/login/enroll_form_model.h"
#include "ui/login/login_texts.h"
#include "ui/login/pin_keys.h"
#include "ui/login/pin_pad_model.h"
#include "ui/login/testing/login_test_support.h"

namespace dz::ui {
namespace {

using namespace std::chrono_literals;
using services::auth::UnlockResult;
using state::testing::AppHarness;

using testing::q;

// One enrolled rep, rep-1 with PIN 1234, and a pad for it. Time moves only through
// harness.advance, so the timer limits can be checked to the millisecond.
class PinPadTest : public ::testing::Test {
 protected:
  PinPadTest() {
    // The identity goes into the keychain first and the roster is reloaded from it; only then can
    // the pad find rep-1 when it reads its entry.
    state::testing::enrolDirectly(harness.keychain(), "rep-1", "refresh-1", "1234");
    harness.state().auth->reloadRoster();
    pad = makePad();
  }

  std::unique_ptr<PinPadModel> makePad() {
    auto model = std::make_unique<PinPadModel>();
    model->setContext(&context);
    model->setRepId(QStringLiteral("rep-1"));
    return model;
  }

  void enter(const std::string& digits) {
    // Each character is a separate press, so the fourth digit runs the unlock inside this loop and
    // the answer is in place when enter returns.
    for (char d : digits) pad->press(QString(QChar(d)));
  }

  // A lockout record for rep-1 as the sign-in model keeps it.
  void storeLockout(std::int64_t failures, std::optional<double> lockedUntil) {
    nlohmann::ordered_json json;
    to_json(json, services::auth::LockoutState{failures, lockedUntil});
    const std::string text = json.dump();
    // The harness owns the keychain, so the shared pointer gets a deleter that does nothing; an
    // ordinary one would delete an object it does not own.
    services::auth::KeychainStore(
        std::shared_ptr<platform::Keychain>(&harness.keychain(), [](platform::Keychain*) {}))
        .set({text.begin(), text.end()}, services::auth::KeychainStore::Item::lockout, "rep-1");
  }

  double nowSeconds() {
    // Uses the app state's clock and not the system's, so that a lock stored as now plus 5 ends
    // after 5 seconds of advanced time.
    return std::chrono::duration<double>(harness.state().now().time_since_epoch()).count();
  }

  // Members are destroyed in reverse order: the pad goes first, then the context it points to,
  // then the harness with the state under both.
  AppHarness harness;
  AppContext context{harness.statePtr(), nullptr};
  std::unique_ptr<PinPadModel> pad;
};

TEST(PinPad, LockMinutesRoundUpAndNeverFallBelowOne) {
  struct Case {
    double seconds;
    int minutes;
  };
  // The pairs sit around the minute steps: 60 is still 1 minute but 60.5 is 2, and 300 is 5 but
  // 301 is 6.
  for (const Case& c : {Case{0, 1}, Case{5, 1}, Case{15, 1}, Case{60, 1}, Case{60.5, 2},
                        Case{299.2, 5}, Case{300, 5}, Case{301, 6}}) {
    EXPECT_EQ(lockMinutes(c.seconds), c.minutes) << c.seconds;
  }
}

TEST(PinPad, EachUnlockAnswerHasItsMessage) {
  struct Case {
    UnlockResult result;
    std::optional<std::string> message;
  };
  // Covers each branch of unlockMessage, including zero attempts left, which drops the number, and
  // a successful unlock, which has no message.
  const Case cases[] = {
      {{UnlockResult::WrongPin{4}}, "الرمز غير صحيح · 4 محاولات متبقية"},
      {{UnlockResult::WrongPin{1}}, "الرمز غير صحيح · 1 محاولات متبقية"},
      {{UnlockResult::WrongPin{0}}, "الرمز غير صحيح، حاول مرة أخرى"},
      {{UnlockResult::Locked{5}}, "تم قفل الإدخال مؤقتًا · حاول بعد 1 دقيقة"},
      {{UnlockResult::Locked{299.2}}, "تم قفل الإدخال مؤقتًا · حاول بعد 5 دقيقة"},
      {{UnlockResult::Locked{301}}, "تم قفل الإدخال مؤقتًا · حاول بعد 6 دقيقة"},
      {{UnlockResult::NotEnrolled{}}, "لا توجد هوية محفوظة لهذا المندوب"},
      {{UnlockResult::Unlocked{}}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(unlockMessage(c.result), c.message);
}

TEST_F(PinPadTest, AWrongPinShakesIgnoresDigitsForTheSettleThenEmptiesAndKeepsTheMessage) {
  QSignalSpy shakes(pad.get(), &PinPadModel::shakeChanged);
  enter("999");
  EXPECT_EQ(pad->pinLength(), 3);
  // 999 becomes 99, and the two nines that follow make the fourth digit, so the unlock is tried
  // with 9999 only after the correction.
  pad->deleteLast();
  enter("99");
  EXPECT_EQ(pad->message(), q("الرمز غير صحيح · 4 محاولات متبقية"));
  EXPECT_TRUE(pad->err());
  EXPECT_TRUE(pad->shake());
  // The digits stay visible during the shake; settleShake empties them later.
  EXPECT_EQ(pad->pinLength(), 4);

  pad->press(QStringLiteral("1"));  // ignored while the error shows, and not kept
  EXPECT_EQ(pad->pin(), "9999");
  pad->deleteLast();  // backspace still works
  EXPECT_EQ(pad->pin(), "999");
  // One millisecond short of kPinSettle: the digit is still refused and the three digits left by
  // the backspace remain.
  harness.advance(649ms);
  pad->press(QStringLiteral("1"));
  EXPECT_EQ(pad->pin(), "999");
  EXPECT_TRUE(pad->err());

  harness.advance(1ms);
  EXPECT_EQ(pad->pinLength(), 0);
  EXPECT_FALSE(pad->err());
  EXPECT_FALSE(pad->shake());
  EXPECT_EQ(pad->message(), q("الرمز غير صحيح · 4 محاولات متبقية"));
  // Two changes, on with the answer and off with the settle.
  EXPECT_EQ(shakes.count(), 2);
  pad->press(QStringLiteral("1"));
  EXPECT_EQ(pad->pin(), "1");
  EXPECT_EQ(harness.state().currentAgentId.get(), std::nullopt);

  pad->deleteLast();
  pad->deleteLast();  // on an empty PIN: nothing
  EXPECT_EQ(pad->pinLength(), 0);
}

TEST_F(PinPadTest, AFiveSecondLockDisablesTheDigitsForFiveSecondsAndShowsOneMinute) {
  // The record is written straight to the keychain, so the first attempt of this pad already meets
  // a lock.
  storeLockout(3, nowSeconds() + 5);
  enter("9999");
  EXPECT_EQ(pad->message(), q("تم قفل الإدخال مؤقتًا · حاول بعد 1 دقيقة"));
  EXPECT_TRUE(pad->lockedOut());
  EXPECT_TRUE(pad->err());

  harness.advance(650ms);  // the PIN empties, the error stays
  EXPECT_EQ(pad->pinLength(), 0);
  EXPECT_TRUE(pad->err());
  EXPECT_FALSE(pad->shake());
  // The settle has emptied the PIN, yet the digit is refused because the lock outlasts the 0.65 s.
  pad->press(QStringLiteral("1"));
  EXPECT_EQ(pad->pinLength(), 0);

  harness.advance(4349ms);  // 4.999 s after the answer
  EXPECT_TRUE(pad->lockedOut());
  pad->press(QStringLiteral("1"));
  EXPECT_EQ(pad->pinLength(), 0);
  // Completes the 5 seconds: 650 + 4349 + 1 ms. endLockout then clears the lock, the error and the
  // message together.
  harness.advance(1ms);
  EXPECT_FALSE(pad->lockedOut());
  EXPECT_FALSE(pad->err());
  EXPECT_EQ(pad->message(), QString());
  pad->press(QStringLiteral("1"));
  EXPECT_EQ(pad->pinLength(), 1);
}

TEST_F(PinPadTest, WrongPinsInARowCountDownThenLockForFiveMinutes) {
  // Each attempt waits out the settle and any short lock first.
  const std::pair<std::chrono::milliseconds, const char*> steps[] = {
      {0ms, "الرمز غير صحيح · 4 محاولات متبقية"},
      {650ms, "الرمز غير صحيح · 3 محاولات متبقية"},
      {650ms, "الرمز غير صحيح · 2 محاولات متبقية"},
      {6s, "الرمز غير صحيح · 1 محاولات متبقية"},
      {16s, "تم قفل الإدخال مؤقتًا · حاول بعد 5 دقيقة"},
  };
  for (const auto& [wait, message] : steps) {
    harness.advance(wait);
    enter("0000");
    EXPECT_EQ(pad->message(), q(message));
  }
  EXPECT_TRUE(pad->lockedOut());
  // One second before the 300 of the lock; the next advance reaches its end.
  harness.advance(299s);
  EXPECT_TRUE(pad->lockedOut());
  harness.advance(1s);
  EXPECT_FALSE(pad->lockedOut());
}

TEST_F(PinPadTest, TheRightPinUnlocksOnTheFourthDigitWithoutAMessage) {
  enter("123");
  // Three digits must not reach the unlock.
  EXPECT_EQ(harness.state().currentAgentId.get(), std::nullopt);
  pad->press(QStringLiteral("4"));
  EXPECT_EQ(harness.state().currentAgentId.get(), std::optional<std::string>("rep-1"));
  EXPECT_EQ(pad->message(), QString());
  EXPECT_FALSE(pad->err());
}

TEST_F(PinPadTest, ARepWithoutAStoredIdentityIsToldOnEveryAttempt) {
  services::auth::EnrolledRep rep{"rep-2", "Huda", "", "", "H", 0.5, 0.1, 40};
  // The entry has to be there before setRepId, since the pad copies it when the id is set and
  // afterwards watches only the expired ids. The rep is in the roster but has no identity in the
  // keychain.
  harness.addRosterEntry(rep);
  pad->setRepId(QStringLiteral("rep-2"));
  EXPECT_EQ(pad->repName(), QStringLiteral("Huda"));
  // The second round shows that the pad accepts digits again after the settle, and that repeated
  // attempts get the same answer and no lock.
  for (int attempt = 0; attempt < 2; ++attempt) {
    enter("1234");
    EXPECT_EQ(pad->message(), q("لا توجد هوية محفوظة لهذا المندوب"));
    harness.advance(650ms);
    EXPECT_FALSE(pad->err());
  }
}

TEST_F(PinPadTest, AnExpiredSessionShowsTheCardAndFollowsTheSet) {
  EXPECT_FALSE(pad->expired());
  // No time is advanced here: the pad follows the set of expired ids as it changes.
  harness.state().auth->markExpired("rep-1");
  EXPECT_TRUE(pad->expired());
  harness.state().auth->clearExpired("rep-1");
  EXPECT_FALSE(pad->expired());
  // The set is no longer empty, but the pad looks only for its own rep's id.
  harness.state().auth->markExpired("someone-else");
  EXPECT_FALSE(pad->expired());
}

TEST_F(PinPadTest, APadClosedWhileItsTimersRunIsLeftAlone) {
  enter("9999");
  // The settle timer is still pending here; when the next line passes its end, the step must not
  // touch the destroyed pad.
  pad.reset();
  harness.advance(1s);
  storeLockout(5, nowSeconds() + 300);
  pad = makePad();
  enter("9999");
  EXPECT_TRUE(pad->lockedOut());
  pad.reset();
  // Passes the settle and the 300-second lock, both started by the pad that was just destroyed.
  harness.advance(301s);
  // A new pad for the same rep starts ready.
  pad = makePad();
  EXPECT_FALSE(pad->lockedOut());
  EXPECT_EQ(pad->message(), QString());
}

// The pad's QML: the keys follow the lockout, backspace does not, and the card replaces the pad.
TEST_F(PinPadTest, TheScreenDisablesTheDigitsWhileLockedAndShowsTheCardForAnExpiredRep) {
  // The window gets its own context over the same app state, so what the harness changes reaches
  // the screen too.
  AppContext windowContext(harness.statePtr(), nullptr);
  LoginViewModel* login = nullptr;
  auto window = testing::loginWindow(&windowContext, [&] { harness.poll(); });
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  login = window.root()->findChild<LoginViewModel*>();
  ASSERT_NE(login, nullptr);
  window.click(QStringLiteral("rosterRow:rep-1"));
  ASSERT_EQ(login->pane(), QStringLiteral("pinPad"));
  EXPECT_EQ(window.textOf(QStringLiteral("pinRepName")), QStringLiteral("Rep rep-1"));

  // Stored after the pad is open: the lock is met by the unlock attempt, not when the pad reads
  // its rep.
  storeLockout(3, nowSeconds() + 5);
  for (const char* key : {"pinKey9", "pinKey9", "pinKey9", "pinKey9"}) window.click(q(key));
  EXPECT_EQ(window.textOf(QStringLiteral("pinMessage")),
            q("تم قفل الإدخال مؤقتًا · حاول بعد 1 دقيقة"));
  for (const char* key : {"pinKey1", "pinKey5", "pinKey0"}) {
    EXPECT_FALSE(window.find(q(key), false)->isEnabled()) << key;
  }
  EXPECT_TRUE(window.find(QStringLiteral("pinBackspace"))->isEnabled());
  // Both the settle and the lock end within these 5 seconds.
  harness.advance(5s);
  window.pump();
  EXPECT_TRUE(window.find(QStringLiteral("pinKey0"))->isEnabled());
  // The message item stays in the scene and is only faded out, so its opacity is checked.
  EXPECT_DOUBLE_EQ(window.find(QStringLiteral("pinMessage"))->opacity(), 0.0);

  harness.state().auth->markExpired("rep-1");
  window.pump();
  EXPECT_TRUE(window.find(QStringLiteral("sessionExpiredCard"))->isVisible());
  EXPECT_FALSE(window.find(QStringLiteral("pinKeypad"), false)->isVisible());
  window.click(QStringLiteral("reenrollButton"));
  EXPECT_EQ(login->pane(), QStringLiteral("enrollForm"));
  // reenroll clears the pick along with opening the form.
  EXPECT_EQ(login->pickedRepId(), QString());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// A desktop keyboard on the pads: keys go to whatever has the keyboard in the window, as a
// person's typing does, each press carrying its character.
class PinKeyboard : public PinPadTest {
 protected:
  static void typeKeys(testing::ScreenWindow& window, const QString& text) {
    for (const QChar ch : text) {
      // Qt's key codes for ASCII letters and digits equal the uppercase character, so 'a' is sent
      // as Key_A. Characters beyond ASCII use their own code point, and backspace has a code of
      // its own.
      const int key = ch == QChar(u'\b') ? int(Qt::Key_Backspace)
                      : ch.unicode() < 0x80 ? int(ch.toUpper().unicode())
                                            : int(ch.unicode());
      QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(ch));
      // Sent to the window and not to an item, so that the window passes it to whichever item has
      // the focus; that is what these tests check.
      QCoreApplication::sendEvent(&window.window(), &press);
      QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(ch));
      QCoreApplication::sendEvent(&window.window(), &release);
    }
    window.pump();
  }
  static int dots(testing::ScreenWindow& window, const char* name) {
    return window.find(QString::fromUtf8(name))->property("filled").toInt();
  }
};

TEST(PinKeyboardKeys, DigitsOfEitherScriptAndBackspaceArePadKeysAndShortcutsAreNot) {
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    std::optional<QString> digit;  // "⌫" for the delete key
  };
  // The keypad modifier does not make a digit a shortcut, while Ctrl and Alt do. Text of two
  // characters is refused even though both are digits.
  const Case cases[] = {
      {Qt::Key_7, Qt::NoModifier, "7", "7"},
      {Qt::Key_0, Qt::KeypadModifier, "0", "0"},
      {0x0663, Qt::NoModifier, q("٣"), "3"},
      {0x06F9, Qt::NoModifier, q("۹"), "9"},
      {Qt::Key_Backspace, Qt::NoModifier, "\b", q("⌫")},
      {Qt::Key_1, Qt::ControlModifier, "1", std::nullopt},
      {Qt::Key_2, Qt::AltModifier, "2", std::nullopt},
      {Qt::Key_A, Qt::NoModifier, "a", std::nullopt},
      {Qt::Key_Return, Qt::NoModifier, "\r", std::nullopt},
      {Qt::Key_unknown, Qt::NoModifier, "12", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto typed = pinKeyOf(c.key, c.modifiers, c.text);
    std::optional<QString> got;
    // The delete key is written as a symbol, so that one optional string can tell a digit, the
    // delete key and no key apart.
    if (typed) got = typed->kind == PinKey::Kind::erase ? q("⌫") : typed->digit;
    EXPECT_EQ(got, c.digit) << c.text.toStdString();
  }
}

// The unlock pad takes the keyboard when it opens: Arabic-Indic and Western digits and
// Backspace, ignored digits while an error settles and while entry is locked, and the keyboard
// still there once the lock ends.
TEST_F(PinKeyboard, TheUnlockPadTakesTypedDigitsUnderItsRules) {
  AppContext windowContext(harness.statePtr(), nullptr);
  auto window = testing::loginWindow(&windowContext, [&] { harness.poll(); });
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.click(QStringLiteral("rosterRow:rep-1"));
  ASSERT_NE(window.find(QStringLiteral("pinPad")), nullptr);

  // Three Arabic-Indic nines and a backspace leave two digits; the Western nines typed next
  // complete the same PIN.
  typeKeys(window, q("٩٩٩\b"));
  EXPECT_EQ(dots(window, "pinDots"), 2);
  typeKeys(window, q("99"));  // the fourth digit: a wrong PIN
  EXPECT_EQ(window.textOf(QStringLiteral("pinMessage")), q("الرمز غير صحيح · 4 محاولات متبقية"));
  typeKeys(window, q("1"));  // ignored while the error settles
  EXPECT_EQ(dots(window, "pinDots"), 4);
  // Backspace works during the settle, although the digit just before it was ignored.
  typeKeys(window, q("\b"));
  EXPECT_EQ(dots(window, "pinDots"), 3);
  harness.advance(650ms);
  window.pump();
  typeKeys(window, q("1"));
  EXPECT_EQ(dots(window, "pinDots"), 1);
  // Takes the 1 away again, so that the next four digits form a whole PIN.
  typeKeys(window, q("\b"));

  storeLockout(3, nowSeconds() + 5);
  typeKeys(window, q("9999"));
  EXPECT_EQ(window.textOf(QStringLiteral("pinMessage")), q("تم قفل الإدخال مؤقتًا · حاول بعد 1 دقيقة"));
  // Only the settle is over: the dots are empty but the lock still has more than 4 seconds to run.
  harness.advance(650ms);
  window.pump();
  typeKeys(window, q("12"));  // locked: the digit keys do nothing
  EXPECT_EQ(dots(window, "pinDots"), 0);
  harness.advance(5s);
  window.pump();
  // No click comes first, so the pad must still have the focus after the lock. The digits are 1234
  // in Arabic-Indic form and must match the PIN enrolled in Western ones.
  typeKeys(window, q("١٢٣٤"));
  EXPECT_EQ(harness.state().currentAgentId.get(), std::optional<std::string>("rep-1"));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

// The enrolment form's keypad takes typed digits, except while its identifier field has the
// keyboard: the field keeps its digits and its Backspace; a tap on a key gives the keyboard back.
TEST_F(PinKeyboard, TheEnrolmentFormTakesTypedDigitsUnlessItsFieldHasTheKeyboard) {
  AppContext windowContext(harness.statePtr(), nullptr);
  auto window = testing::loginWindow(&windowContext, [&] { harness.poll(); });
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.click(QStringLiteral("newRepRow"));
  ASSERT_NE(window.find(QStringLiteral("enrollView")), nullptr);

  // Three digits of mixed scripts and one backspace leave two dots, without a tap on the form
  // first.
  typeKeys(window, q("1٢3\b"));
  EXPECT_EQ(dots(window, "enrollDots"), 2);
  window.typeIntoField(QStringLiteral("slugField"), QStringLiteral("shop"));
  // The field takes all three keys: 7 is added, removed and added again, giving shop7, and the two
  // dots must not change.
  typeKeys(window, q("7\b7"));
  EXPECT_EQ(window.textOf(QStringLiteral("slugField")), QStringLiteral("shop7"));
  EXPECT_EQ(dots(window, "enrollDots"), 2);

  // This tap does two things: it enters the third digit and takes the keyboard from the field, so
  // the typed 4 becomes the fourth digit and not part of the identifier.
  window.click(QStringLiteral("enrollKey3"));
  typeKeys(window, q("4"));
  EXPECT_EQ(dots(window, "enrollDots"), 4);
  EXPECT_EQ(window.textOf(QStringLiteral("slugField")), QStringLiteral("shop7"));
  // With an identifier and four digits in, the form can be submitted.
  EXPECT_TRUE(window.find(QStringLiteral("enrollSubmit"))->property("disabled") == false);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
