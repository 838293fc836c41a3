// The enrolment form over a real app state: the identifier's normalisation and the submit rule,
// the keypad, the form's start from the stored organisation, the error messages, the web sign-in
// ended every way, and one enrolment at a time whose end never reaches a gone or newer form.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "devserver/dev_server.h"
#include "devserver/dev_server_web_login.h"
#include "engine/http/http_session.h"
#include "model/tenant_slug.h"
#include "platform/preferences.h"
#include "services/auth/auth_error.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/login/enroll_form_model.h"
#include "ui/login/testing/login_test_support.h"

namespace dz::ui {
namespace {

using services::auth::AuthError;
using state::testing::AppHarness;

using testing::q;

const char* const kCouldNotStart = "تعذّر بدء التسجيل، حاول مرة أخرى";

// Any window will do: the sign-in pages of these tests draw nothing.
std::optional<platform::WebLoginAnchor> someWindow() {
  // Static, so the address handed out stays valid after the return.
  static int window = 0;
  return platform::WebLoginAnchor{&window};
}

class EnrollFormTest : public ::testing::Test {
 protected:
  // Called from the initialiser of `harness`, so it may use only members declared before that one.
  AppHarness::Options options() {
    AppHarness::Options options;
    options.webLogin = login.factory();
    return options;
  }

  // The default finder looks for real application windows; replacing it lets submit go ahead with
  // none on screen.
  std::unique_ptr<EnrollFormModel> makeForm() {
    auto form = std::make_unique<EnrollFormModel>();
    form->setWindowFinder(someWindow);
    form->setContext(&context);
    return form;
  }

  // Goes through press, so the four-digit limit applies and digits past the fourth are dropped.
  static void enter(EnrollFormModel& form, const std::string& digits) {
    for (char d : digits) form.press(QString(QChar(d)));
  }

  // The order of these three matters: building the harness reads `login` through options(), and
  // the context takes its state from the harness. Destruction runs the other way round.
  testing::ManualWebLogin login;
  AppHarness harness{options()};
  AppContext context{harness.statePtr(), nullptr};
};

// Two server statuses share one message because only the error's kind is looked at. The
// runtime_error stands for whatever is not an AuthError and takes the catch-all branch.
TEST(EnrollForm, EachErrorHasItsMessageAndACancelNone) {
  struct Case {
    std::exception_ptr error;
    std::optional<std::string> message;
  };
  // Generic so that each error keeps its own static type, which is the type make_exception_ptr
  // stores and the catch clauses later match.
  const auto of = [](auto error) { return std::make_exception_ptr(error); };
  const Case cases[] = {
      {of(AuthError::network("offline")), "تعذّر الاتصال بالخادم، تحقق من الإنترنت"},
      {of(AuthError::server(400)), "رفض الخادم التسجيل، تحقق من معرّف المؤسسة"},
      {of(AuthError::server(503)), "رفض الخادم التسجيل، تحقق من معرّف المؤسسة"},
      {of(AuthError::notConfigured()), "خدمة التسجيل غير متاحة حاليًا"},
      {of(AuthError::decoding()), "تعذّر إكمال التسجيل، حاول مرة أخرى"},
      {of(AuthError::noRefreshToken()), "تعذّر إكمال التسجيل، حاول مرة أخرى"},
      {of(AuthError::userCancelled()), std::nullopt},
      {of(AuthError::sessionExpired()), "انتهت صلاحية الطلب، حاول مرة أخرى"},
      {of(std::runtime_error("keychain locked")), "تعذّر إكمال التسجيل، حاول مرة أخرى"},
  };
  for (const Case& c : cases) EXPECT_EQ(enrollmentErrorMessage(c.error), c.message);
}

TEST(EnrollForm, TheFormStartsFromAValidStoredOrganisationOnly) {
  struct Case {
    std::optional<std::string> stored;
    std::string slug;
    bool locked;
  };
  // `Acme` is refused here although the form would accept it when typed: a stored value is
  // validated as it stands, while typed text is lower-cased first.
  for (const Case& c : {Case{std::nullopt, "", false}, Case{"acme", "acme", true},
                        Case{"my-store-2", "my-store-2", true}, Case{"Acme", "", false},
                        Case{"my store", "", false}, Case{"", "", false}}) {
    // Fresh preferences for each case, so a value stored by one cannot carry over into the next.
    platform::MemoryPreferences preferences;
    // An absent key and a stored empty text are separate cases; both open the form empty and
    // editable.
    if (c.stored) preferences.set(model::kTenantSlugKey, *c.stored);
    const EnrollmentStart start = enrollmentStart(preferences);
    EXPECT_EQ(start.slug, c.slug) << c.stored.value_or("(none)");
    EXPECT_EQ(start.slugLocked, c.locked) << c.stored.value_or("(none)");
  }
}

TEST_F(EnrollFormTest, TheIdentifierIsNormalisedAsTypedAndDecidesTheButton) {
  struct Case {
    const char* typed;
    const char* shown;
    bool canSubmit;  // with four PIN digits
  };
  auto form = makeForm();
  EXPECT_EQ(form->hint(), q("أحرف إنجليزية صغيرة وأرقام وشرطات فقط"));
  EXPECT_FALSE(form->slugLocked());
  // The PIN is completed first, so inside the loop the identifier alone decides whether the form
  // can submit.
  enter(*form, "2580");
  // Only outer whitespace is trimmed: `  My-Store ` becomes `my-store`, while `my store` keeps its
  // inner space and so stays invalid.
  for (const Case& c : {Case{"  My-Store ", "my-store", true}, Case{"ACME\n", "acme", true},
                        Case{"my_store", "my_store", false}, Case{"", "", false},
                        Case{"my store", "my store", false}, Case{"shop-7", "shop-7", true}}) {
    form->setSlug(q(c.typed));
    EXPECT_EQ(form->slug(), q(c.shown)) << c.typed;
    EXPECT_EQ(form->canSubmit(), c.canSubmit) << c.typed;
  }
  // The last case left the valid `shop-7`, so dropping to three digits is the only thing that
  // disables the button.
  form->deleteLast();
  EXPECT_FALSE(form->canSubmit());
  EXPECT_EQ(form->submitTitle(), q("متابعة"));
}

TEST_F(EnrollFormTest, TheKeypadTakesFourDigitsAndNeverSubmitsByItself) {
  auto form = makeForm();
  form->setSlug(QStringLiteral("acme"));
  // The fifth digit meets a full PIN and is ignored, leaving 1234 rather than 2345.
  enter(*form, "12345");
  EXPECT_EQ(form->pin(), "1234");
  EXPECT_EQ(login.started, 0);
  form->deleteLast();
  EXPECT_EQ(form->pin(), "123");
  // Three deletions empty 123; the fourth meets an empty PIN and must do nothing.
  form->deleteLast();
  form->deleteLast();
  form->deleteLast();
  form->deleteLast();
  EXPECT_EQ(form->pinLength(), 0);
}

TEST_F(EnrollFormTest, WithoutAWindowNothingStartsAndTheFormSaysSo) {
  auto form = makeForm();
  // Identifier and PIN are both made valid below, so the missing window is the only reason for the
  // refusal.
  form->setWindowFinder([] { return std::optional<platform::WebLoginAnchor>(); });
  form->setSlug(QStringLiteral("acme"));
  enter(*form, "2580");
  form->submit();
  EXPECT_EQ(form->message(), q(kCouldNotStart));
  // The gate was never taken, so there is nothing to release and the form is not shown as working.
  EXPECT_FALSE(form->working());
  // A refusal is not a failed enrolment: only the latter empties the PIN.
  EXPECT_EQ(form->pin(), "2580");
  EXPECT_EQ(login.started, 0);
  // Any edit of the identifier clears the message; PIN keys do not.
  form->deleteLast();
  EXPECT_EQ(form->message(), q(kCouldNotStart));
  form->setSlug(QStringLiteral("acm"));
  EXPECT_EQ(form->message(), QString());
}

TEST_F(EnrollFormTest, AFailedSignInEmptiesThePinKeepsTheIdentifierAndShowsItsMessage) {
  struct Case {
    // A pointer to member lets each case name how the pending sign-in ends; it is applied to
    // `login` inside the loop.
    void (testing::ManualWebLogin::*end)();
    QString message;
  };
  auto form = makeForm();
  // One form goes through all three ends in turn, so each later round also shows that the previous
  // one released the gate and left the form usable.
  for (const Case& c : {Case{&testing::ManualWebLogin::cancel, QString()},
                        Case{&testing::ManualWebLogin::fail, q("تعذّر الاتصال بالخادم، تحقق من الإنترنت")},
                        // No backend: the code cannot be exchanged.
                        Case{&testing::ManualWebLogin::answerWithCode, q("خدمة التسجيل غير متاحة حاليًا")}}) {
    form->setSlug(QStringLiteral(" Acme "));
    enter(*form, "2580");
    form->submit();
    // Polling lets the spawned enrolment run as far as the sign-in page, where it waits to be
    // ended by the case.
    harness.poll();
    ASSERT_TRUE(login.waiting());
    EXPECT_TRUE(form->working());
    EXPECT_FALSE(form->canSubmit());
    EXPECT_EQ(form->submitTitle(), q("جارٍ التسجيل…"));
    EXPECT_EQ(form->message(), QString());
    (login.*c.end)();
    harness.poll();
    EXPECT_FALSE(form->working());
    EXPECT_EQ(form->pinLength(), 0);
    EXPECT_EQ(form->slug(), QStringLiteral("acme"));
    EXPECT_EQ(form->message(), c.message);
  }
  // None of the failed attempts stored the identifier, so the next form would still open unlocked.
  EXPECT_EQ(harness.preferences().getString(model::kTenantSlugKey), std::nullopt);
}

TEST_F(EnrollFormTest, OneEnrolmentAtATimeAndItsEndNeverReachesALaterForm) {
  auto first = makeForm();
  first->setSlug(QStringLiteral("acme"));
  enter(*first, "2580");
  first->submit();
  harness.poll();
  ASSERT_EQ(login.started, 1);
  first.reset();  // the rep leaves the form while the sign-in page is up

  auto second = makeForm();
  QSignalSpy finished(second.get(), &EnrollFormModel::finished);
  // The new form shares the context and therefore the gate, which the first form's coroutine still
  // holds.
  EXPECT_TRUE(second->working());
  second->setSlug(QStringLiteral("other"));
  enter(*second, "1111");
  // Identifier and PIN are valid here; the busy gate alone forbids submitting.
  EXPECT_FALSE(second->canSubmit());
  // Submitting anyway takes the refusal path, and the message it leaves serves as a marker for the
  // checks below.
  second->submit();
  EXPECT_EQ(second->message(), q(kCouldNotStart));
  harness.poll();
  EXPECT_EQ(login.started, 1);

  login.cancel();
  harness.poll();
  EXPECT_FALSE(second->working());
  EXPECT_EQ(second->pin(), "1111");  // the first enrolment's end empties nothing here
  // Had the cancel been delivered to this form, it would have cleared this message.
  EXPECT_EQ(second->message(), q(kCouldNotStart));
  EXPECT_EQ(finished.count(), 0);
  // What was entered during the wait is enough as soon as the gate is free.
  EXPECT_TRUE(second->canSubmit());
  second->submit();
  harness.poll();
  EXPECT_EQ(login.started, 2);
  // Ends the second sign-in too, so that none is left waiting when the fixture is destroyed.
  login.cancel();
  harness.poll();
}

// A successful enrolment closes the form that started it, and only that one.
TEST(EnrollForm, ASuccessfulEnrolmentClosesItsOwnFormButNotALaterOne) {
  devserver::DevServer server;
  AppHarness::Options options;
  options.platformBaseURL = server.baseUrl();
  std::unique_ptr<AppHarness> harness;
  // The factory needs the harness's executor, yet the harness is built from these options.
  // Capturing the pointer by reference resolves this: it is read when a sign-in starts, after the
  // harness has been assigned.
  options.webLogin = [&](const platform::WebLoginAnchor&) {
    return std::make_unique<devserver::DevServerWebLogin>(
        harness->main().executor(), engine::http::HttpSession::shared(),
        "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d");
  };
  harness = std::make_unique<AppHarness>(std::move(options));
  AppContext context(harness->statePtr(), nullptr);
  const auto enrolledReps = [&] { return harness->state().auth->enrolledReps()->size(); };
  // Once an organisation is stored, the form opens locked and setSlug returns at once, so the same
  // helper serves the later forms too.
  const auto form = [&] {
    auto model = std::make_unique<EnrollFormModel>();
    model->setWindowFinder(someWindow);
    model->setContext(&context);
    model->setSlug(QStringLiteral("acme"));
    for (char d : std::string("2580")) model->press(QString(QChar(d)));
    return model;
  };

  auto own = form();
  QSignalSpy ownFinished(own.get(), &EnrollFormModel::finished);
  own->submit();
  ASSERT_TRUE(harness->waitUntil([&] { return enrolledReps() == 1; }));
  // The stored rep can show up before the form has been told of the end, so one more poll lets the
  // completion arrive.
  harness->poll();
  EXPECT_EQ(ownFinished.count(), 1);
  EXPECT_FALSE(own->working());
  EXPECT_EQ(harness->preferences().getString(model::kTenantSlugKey), "acme");

  // The same rep enrols again from a form it then leaves; a new form stays open when it ends.
  auto left = form();
  left->submit();
  left.reset();
  auto later = form();
  QSignalSpy laterFinished(later.get(), &EnrollFormModel::finished);
  // The lock comes from the identifier that the first enrolment stored.
  EXPECT_TRUE(later->slugLocked());
  EXPECT_EQ(later->slug(), QStringLiteral("acme"));
  EXPECT_TRUE(later->working());
  // The gate's release marks the end this time, since the rep count was already one before this
  // enrolment began.
  ASSERT_TRUE(harness->waitUntil([&] { return !later->working(); }));
  harness->poll();
  EXPECT_EQ(laterFinished.count(), 0);
  // A failure delivered here would have emptied the PIN, as a success would have emitted the
  // signal counted above.
  EXPECT_EQ(later->pin(), "2580");
  // Runs while the harness still exists to drive the disconnect to its end.
  harness->run(harness->store().db()->disconnect());
}

}  // namespace
}  // namespace dz::ui
