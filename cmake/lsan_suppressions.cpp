// The leak-check suppressions of an address-sanitizer program that does not link Qt WebEngine,
// and the checkers' options (see lsan_suppressions.h).
#include "lsan_suppressions.h"

extern "C" const char* __lsan_default_suppressions() { return DZ_LSAN_SUPPRESSIONS; }
