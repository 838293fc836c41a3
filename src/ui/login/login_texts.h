#pragma once
// Every text the login screens show: the brand panel and header, the rep roster, the PIN pad and
// its lockout, the session-expired card and the enrolment form. Byte for byte what the rep sees.
namespace dz::ui::login {

// Brand panel and compact header.
inline constexpr const char* kBrandWord = "dazoru";
inline constexpr const char* kBrandDot = ".";
inline constexpr const char* kBrandTitle = "نقطة البيع\nالميدانية";
inline constexpr const char* kBrandTitleOneLine = "نقطة البيع الميدانية";
inline constexpr const char* kBrandDescription =
    "اعمل من داخل السوبر ماركت، حتى دون اتصال بالإنترنت. كل شيء جاهز بين يديك.";
inline constexpr const char* kFeatureReps = "عدة مندوبين على نفس الجهاز";
inline constexpr const char* kFeatureOffline = "الطلبات والحسابات محفوظة على جهازك";
inline constexpr const char* kFeatureSync = "مزامنة تلقائية عند عودة الاتصال";
// Followed by the workspace label.
inline constexpr const char* kWorkspacePrefix = "مساحة عمل ";

// Rep roster.
inline constexpr const char* kChooseAccount = "اختر حسابك";
inline constexpr const char* kEmptyRoster = "لا يوجد مندوبون مسجّلون على هذا الجهاز بعد";
inline constexpr const char* kSessionEnded = "انتهت الجلسة · سجّل الدخول من جديد";
inline constexpr const char* kNewRep = "تسجيل مندوب جديد";
inline constexpr const char* kDataOnDevice = "بياناتك محفوظة على هذا الجهاز";

// PIN pad.
inline constexpr const char* kSwitchAccount = "تبديل الحساب";
inline constexpr const char* kEnterPin = "أدخل رمز الدخول";
// "الرمز غير صحيح · " n " محاولات متبقية".
inline constexpr const char* kWrongPinPrefix = "الرمز غير صحيح · ";
inline constexpr const char* kWrongPinSuffix = " محاولات متبقية";
inline constexpr const char* kWrongPinRetry = "الرمز غير صحيح، حاول مرة أخرى";
// "تم قفل الإدخال مؤقتًا · حاول بعد " m " دقيقة".
inline constexpr const char* kLockedPrefix = "تم قفل الإدخال مؤقتًا · حاول بعد ";
inline constexpr const char* kLockedSuffix = " دقيقة";
inline constexpr const char* kNoIdentity = "لا توجد هوية محفوظة لهذا المندوب";
inline constexpr const char* kOfflineNote = "يعمل دون اتصال · بياناتك محفوظة على هذا الجهاز";

// Session-expired card.
inline constexpr const char* kSessionExpiredTitle = "انتهت جلسة الدخول";
inline constexpr const char* kSessionExpiredBody =
    "انتهت صلاحية هذه الجلسة على الخادم. سجّل الدخول من جديد لاستئناف المزامنة — العمليات "
    "المحفوظة على الجهاز لن تُفقد، وستُرفع تلقائيًا بعد تسجيل الدخول.";
inline constexpr const char* kSignInAgain = "تسجيل الدخول من جديد";

// Enrolment form.
inline constexpr const char* kBack = "رجوع";
inline constexpr const char* kEnrollTitle = "تسجيل مندوب جديد";
inline constexpr const char* kEnrollSubtitle = "أدخل معرّف المؤسسة ثم اختر رمز دخول للجهاز";
inline constexpr const char* kSlugLabel = "معرّف المؤسسة";
inline constexpr const char* kSlugPlaceholder = "example-store";
inline constexpr const char* kSlugLockedHint = "هذا الجهاز مسجّل لهذه المؤسسة ولا يمكن تغييره";
inline constexpr const char* kSlugHint = "أحرف إنجليزية صغيرة وأرقام وشرطات فقط";
inline constexpr const char* kPinLabel = "رمز الدخول (٤ أرقام)";
inline constexpr const char* kEnrolling = "جارٍ التسجيل…";
inline constexpr const char* kContinue = "متابعة";
inline constexpr const char* kCouldNotStart = "تعذّر بدء التسجيل، حاول مرة أخرى";

// Enrolment errors.
inline constexpr const char* kErrorNetwork = "تعذّر الاتصال بالخادم، تحقق من الإنترنت";
inline constexpr const char* kErrorServer = "رفض الخادم التسجيل، تحقق من معرّف المؤسسة";
inline constexpr const char* kErrorNotConfigured = "خدمة التسجيل غير متاحة حاليًا";
inline constexpr const char* kErrorIncomplete = "تعذّر إكمال التسجيل، حاول مرة أخرى";
inline constexpr const char* kErrorRequestExpired = "انتهت صلاحية الطلب، حاول مرة أخرى";

}  // namespace dz::ui::login
