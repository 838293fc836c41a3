/*
 * Turns a sync state code into a title, icon, tone and sentence. Both lookups by code pass through
 * knownCode, so look and sentence agree on an unknown code. The tone becomes a colour in a
 * separate step, the only one that takes the console mode.
 */
#include "ui/kit/sync_state.h"

#include "ui/kit/accent.h"

namespace dz::ui {

namespace {

constexpr int kOfflineCode = 5;

// Turns -1 and 6 alike into 5, so the default branches below see only 5.
int knownCode(int code) { return code >= 0 && code <= kOfflineCode ? code : kOfflineCode; }

}  // namespace

// The texts are string literals, so the views in the result stay valid for the whole run.
SyncStateLook syncStateLook(int code) {
  switch (knownCode(code)) {
    case 0: return {"متزامن", "cloudCheck", SyncTone::ok};
    case 1: return {"بانتظار المزامنة", "refresh", SyncTone::accent};
    case 2: return {"جارٍ الاتصال…", "refresh", SyncTone::accent};
    case 3: return {"تعذّرت المزامنة", "cloudOff", SyncTone::warn};
    case 4: return {"جاهز للمزامنة", "cloudOff", SyncTone::accent};
    default: return {"غير متصل", "cloudOff", SyncTone::warn};
  }
}

model::DisplayColor syncToneColor(SyncTone tone, bool accentMoveMode) {
  switch (tone) {
    case SyncTone::ok: return model::palette::green50();
    case SyncTone::accent: return accentColor(0.56, 0.115, accentMoveMode);
    case SyncTone::warn: return model::palette::amber72();
  }
  return model::palette::amber72();
}

std::string_view syncStateSentence(int code, bool syncWillAutoRetry) {
  switch (knownCode(code)) {
    case 0:
    case 1: return "تتم مزامنة الطلبات والمدفوعات تلقائيًا.";
    case 2: return "جارٍ الاتصال بالخادم ومزامنة العمليات المحفوظة على الجهاز.";
    case 3:
      // Only this state reads the retry flag: the sentence promises another attempt when one will
      // come, and otherwise sends the user to the reason and the manual sync.
      return syncWillAutoRetry
                 ? "تعذّرت المزامنة — العمليات محفوظة على الجهاز وستُعاد المحاولة."
                 : "تعذّرت المزامنة — العمليات محفوظة على الجهاز. راجع السبب أدناه أو اضغط مزامنة الآن.";
    case 4: return "العمليات محفوظة على الجهاز وستُرفع تلقائيًا عند اكتمال الاتصال.";
    default: return "كل العمليات تُحفظ على الجهاز وتُرفع عند عودة الاتصال.";
  }
}

std::string syncStateDescription(int code, bool syncWillAutoRetry, std::string_view lastSync) {
  std::string text(syncStateSentence(code, syncWillAutoRetry));
  text += "\nآخر مزامنة: ";
  text += lastSync;
  return text;
}

}  // namespace dz::ui
