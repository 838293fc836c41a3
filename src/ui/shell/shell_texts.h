/*
 * Holds the shell's Arabic wording as compile-time constants, without logic. The inline constants
 * are shared by all source files that include the header. The rule functions and the sync panel
 * model pick among them and join the prefix and suffix pieces with counts at run time. Each
 * constant is a bare char pointer, so a join needs a string object as one of its first two
 * operands.
 */
#pragma once
// The texts of the main shell, byte for byte: header, context menu, customer strip, sync panel,
// toasts and image banner, payment prompts and the device-wipe flow. Pieces that are joined
// with a value keep their leading or trailing spaces.
namespace dz::ui::shell_texts {

// ---- Header
inline constexpr const char* kMenuLabel = "القائمة";
inline constexpr const char* kMenuHint = "اختر السياق ووصول الإعدادات";
inline constexpr const char* kNoCustomer = "لا يوجد زبون مختار";
// An Arabic comma plus a space; both belong to the value, so the joined parts bring no space of
// their own.
inline constexpr const char* kNameSeparator = "، ";
inline constexpr const char* kHasDebt = "عليه مديونية";
// The opposite of the text above: "no debt" against "has debt". The two must stay distinct, since
// the wording alone carries the difference.
inline constexpr const char* kNoDebt = "لا مديونية";
// In place of a balance made of a corrupt stored amount (chip label and strip).
inline constexpr const char* kBalanceRefused = "تعذّر قراءة الرصيد";
inline constexpr const char* kChipHint = "عرض تفاصيل الزبون";
inline constexpr const char* kCloseCustomer = "إغلاق الزبون";
inline constexpr const char* kChooseCustomer = "اختر زبون";
inline constexpr const char* kSwitchCustomer = "تبديل";
inline constexpr const char* kSwitchCustomerLabel = "تبديل الزبون";
inline constexpr const char* kSwitchHint = "فتح قائمة الزبائن للتبديل أو اختيار زبون جديد";
// Ends in a colon and a space, so the state's text can follow directly.
inline constexpr const char* kSyncLabelPrefix = "المزامنة: ";

// ---- Context menu
inline constexpr const char* kMenuSell = "البيع";
// Title of the row keyed "move". contextMenuRows gives rows a separate key, so rewording a title
// leaves the keys as they are.
inline constexpr const char* kMenuMove = "تحويل المخزون";
inline constexpr const char* kMenuReceiving = "استلام بضاعة";
inline constexpr const char* kMenuNewProduct = "منتج جديد";
inline constexpr const char* kMenuCustomers = "إدارة الزبائن";
inline constexpr const char* kMenuReports = "التقارير";
inline constexpr const char* kMenuSettings = "الإعدادات";
inline constexpr const char* kMenuLogout = "تسجيل الخروج";
// Starts with the same words as the plain logout title; the rest, about erasing the device's data,
// is what tells the two destructive rows apart. kWipeTitle repeats this text as a question, so
// keep both in step.
inline constexpr const char* kMenuWipe = "تسجيل الخروج ومسح بيانات الجهاز";
// A middle dot with a space on each side, ready to stand between two parts.
inline constexpr const char* kRoleRouteSeparator = " · ";
inline constexpr const char* kPlaceholderAgent = "—";

// ---- Customer strip
inline constexpr const char* kStripLabelPrefix = "تفاصيل الزبون، ";
inline constexpr const char* kStripHint = "عرض نظرة عامة الزبون والمعاملات";
inline constexpr const char* kBalance = "الرصيد";
inline constexpr const char* kRecordPayment = "تسجيل دفعة";

// ---- Floating cart button
inline constexpr const char* kShowCart = "عرض السلة";
// The number goes between this piece and the suffix: the Arabic comma and space here and the
// leading space there keep it apart from the words.
inline constexpr const char* kShowCartLabelPrefix = "عرض السلة، ";
inline constexpr const char* kShowCartLabelSuffix = " قطعة";

// ---- Image-sync banner
inline constexpr const char* kImagesLoadingPrefix = "جارٍ تحميل الصور… ";
// With 12 images left and the network reachable, imageSyncBannerText puts "12" between the prefix
// above and this piece.
inline constexpr const char* kImagesLoadingSuffix = " متبقّية";
// Only the warning sign and a space: in the offline form the number comes right after the sign and
// the words follow it.
inline constexpr const char* kImagesOfflinePrefix = "⚠️ ";
inline constexpr const char* kImagesOfflineSuffix =
    " صورة غير محمّلة — اتصل بالإنترنت لإكمال المزامنة";
inline constexpr const char* kClose = "إغلاق";

// ---- Sync panel
inline constexpr const char* kFailureTitle = "سبب تعذُّر المزامنة";
// retryText shows this line while connecting and the next one while a scheduled retry is still
// waiting.
inline constexpr const char* kRetrying = "جارٍ إعادة المحاولة…";
inline constexpr const char* kWillRetry = "ستتم إعادة المحاولة تلقائيًا";
inline constexpr const char* kSendReport = "إرسال التقرير للدعم";
inline constexpr const char* kSendReportLabel = "إرسال تقرير تعذُّر المزامنة للدعم";
// Each report outcome has a short text and a longer label. The model picks both from the same
// stored answer, so change them in pairs.
inline constexpr const char* kReportSent = "تم الإرسال";
inline constexpr const char* kReportSentLabel = "تم إرسال التقرير";
// Asks the user to copy the text, which holds only as long as the view lets the error text be
// copied.
inline constexpr const char* kReportFailed = "تعذّر الإرسال — انسخ النص";
inline constexpr const char* kReportFailedLabel = "تعذّر إرسال التقرير — انسخ النص يدويًا";
inline constexpr const char* kDeadLetterTitle = "عمليات لم تتم مزامنتها";
// The leading space separates the words from the digits that deadLetterText puts in front; the
// label's suffix below is joined in the same way.
inline constexpr const char* kDeadLetterTextSuffix = " عملية تعذّر رفعها — أعِد إدخالها من الويب";
inline constexpr const char* kDeadLetterLabelSuffix = " عمليات لم تتم مزامنتها، أعد إدخالها من الويب";
inline constexpr const char* kAllSyncedTitle = "كل شيء متزامن";
// Says that nothing waits in the queue. That agrees with allSynced, which needs a queue count of
// 0.
inline constexpr const char* kAllSyncedSubtitle = "لا توجد عمليات في قائمة الانتظار.";
inline constexpr const char* kQueueTitle = "قيد المزامنة";
// Follows a grouped count, such as "1,234", unlike the dead-letter suffixes, which follow
// ungrouped digits.
inline constexpr const char* kQueueTextSuffix = " عملية بانتظار رفعها إلى الخادم";
inline constexpr const char* kImagesTitle = "الصور";
// Used whole by imagesHint, without a number; the banner's offline text is a separate sentence
// with one.
inline constexpr const char* kImagesOfflineHint = "اتصل بالإنترنت لإكمال تحميل الصور";
inline constexpr const char* kSyncNow = "مزامنة الآن";

// ---- Payment prompts
inline constexpr const char* kForgiveTitle = "إعفاء المتبقي؟";
// The remaining amount goes between this piece and the suffix, whose dash starts after its own
// leading space.
inline constexpr const char* kForgiveMessagePrefix = "المتبقي على الطلب ";
inline constexpr const char* kForgiveMessageSuffix = " — إعفاؤه يجعل الطلب مسدّدًا بالكامل.";
// The amount ends this text, so there is no suffix; the trailing space must stay.
inline constexpr const char* kForgiveActionPrefix = "إعفاء ";
inline constexpr const char* kAdjustTitle = "تعديل الدفعة المرتبطة؟";
// The order's new amount follows here, then the question of whether the linked payment should
// match it.
inline constexpr const char* kAdjustMessagePrefix = "عُدّل الطلب إلى ";
inline constexpr const char* kAdjustMessageSuffix =
    " — هل تعدّل الدفعة المرتبطة لتطابق الإجمالي الجديد؟";
inline constexpr const char* kAdjustActionPrefix = "تعديل إلى ";
inline constexpr const char* kIgnore = "تجاهل";

// ---- Device wipe
inline constexpr const char* kWipeTitle = "تسجيل الخروج ومسح بيانات الجهاز؟";
// Adjacent literals are joined as they stand: the space that ends the first one keeps the last two
// words apart.
inline constexpr const char* kWipeMessage =
    "سيتم إلغاء تسجيل الجهاز من الخادم ومسح جميع المندوبين والبيانات المحلية نهائيًا. لا يمكن "
    "التراجع.";
inline constexpr const char* kWipeAction = "مسح بيانات الجهاز";
inline constexpr const char* kUnsyncedTitle = "توجد عمليات غير متزامنة";
// Says only that there may be unsynced operations, because unsyncedWipeMessage picks it when no
// count is known.
inline constexpr const char* kUnsyncedMessageUnknown =
    "قد تكون هناك عمليات غير متزامنة لم يتم حفظها على الخادم وسيتم فقدانها نهائيًا إذا تابعت.";
// With a count of 3, the 3 in the locale's digits stands between this piece and the suffix.
inline constexpr const char* kUnsyncedMessagePrefix = "هناك ";
inline constexpr const char* kUnsyncedMessageSuffix =
    " عملية لم تتم مزامنتها مع الخادم وسيتم فقدانها نهائيًا إذا تابعت.";
inline constexpr const char* kUnsyncedAction = "مسح وفقدان البيانات";
inline constexpr const char* kCancel = "إلغاء";
inline constexpr const char* kWiping = "جارٍ مسح بيانات الجهاز";
// Reports a partial result: the local data is gone but the session on the server was not revoked.
inline constexpr const char* kWipedNotRevoked = "تم مسح الجهاز محلياً، لكن تعذّر إبطال الجلسة على الخادم";
// Promises that nothing was changed, so it fits only a failure that left the local data in place.
inline constexpr const char* kWipeFailed =
    "تعذّر مسح بيانات الجهاز. لم يتم تغيير شيء، يرجى المحاولة مرة أخرى";

// ---- Order-confirmed modal
inline constexpr const char* kConfirmedTitle = "تم تأكيد الطلب";
// Ends in the Arabic preposition "for" and a space, so a name has to follow before the suffix.
inline constexpr const char* kConfirmedMessagePrefix = "تم حفظ الطلب لـ ";
inline constexpr const char* kConfirmedMessageSuffix =
    " محليًا. يمكنك طباعة الإيصال الآن أو لاحقًا من الطلبات السابقة.";
inline constexpr const char* kConfirmedItemsSuffix = " قطعة";
// The arrow points left because the text runs right to left: it leads from the settings on to the
// printer.
inline constexpr const char* kConfirmedPrinterWarning =
    "لا توجد طابعة متصلة — اربط طابعة من الإعدادات ← الطابعة لطباعة الإيصال.";
inline constexpr const char* kConfirmedPrint = "طباعة الإيصال";
inline constexpr const char* kConfirmedPrintHint = "طباعة إيصال الطلب المؤكد على الطابعة المتصلة";
inline constexpr const char* kConfirmedPrinting = "جارٍ الطباعة";
inline constexpr const char* kConfirmedPrintFailed = "تعذّرت الطباعة";
// The two sharing choices differ by format: this one names a PDF, the other A4 paper. Each has a
// longer label that spells the action out.
inline constexpr const char* kConfirmedShareThermal = "تصدير PDF / مشاركة";
inline constexpr const char* kConfirmedShareThermalLabel = "تصدير الإيصال كملف PDF ومشاركته";
inline constexpr const char* kConfirmedShareA4 = "مشاركة / طباعة A4";
inline constexpr const char* kConfirmedShareA4Label = "تصدير الفاتورة بحجم A4 ومشاركتها أو طباعتها";
inline constexpr const char* kConfirmedDeliver = "تم التوصيل";
// The stock deduction is worded as conditional on the delivery mode, so the text stays true in the
// other modes.
inline constexpr const char* kConfirmedDeliverHint =
    "يسجّل توصيل الطلب ويخصم المخزون إن كان وضع التوصيل";
inline constexpr const char* kConfirmedDeliverDate = "تاريخ التوصيل";
inline constexpr const char* kConfirmedDeliverConfirm = "تأكيد التوصيل";
// Same wording as kRecordPayment but a separate constant; changing one leaves the other.
inline constexpr const char* kConfirmedPayment = "تسجيل دفعة";
inline constexpr const char* kConfirmedDone = "تم";

}  // namespace dz::ui::shell_texts
