// The race-check suppressions of a thread-sanitizer program that does not link Qt WebEngine (see
// tsan_suppressions.h).
#include "tsan_suppressions.h"

extern "C" const char* __tsan_default_suppressions() { return DZ_TSAN_SUPPRESSIONS; }
