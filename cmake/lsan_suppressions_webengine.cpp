// The leak-check suppressions of an address-sanitizer program that links Qt WebEngine: those of
// every program (see lsan_suppressions.h, which also gives the checkers' options) and those for
// Chromium, which runs inside it.
//
// libQt6WebEngineCore.so, libudev.so (and libfontconfig.so, in every program's list): Qt
// WebEngine's Chromium makes objects that live as long as the process (its own, and the device
// monitor and font configuration it asks libudev and fontconfig for) and does not free them at
// exit, so they are reported at the end of every program that has started a web view. They are made
// once per process, not per view or per test, and their stacks end inside these libraries with no
// frame of ours (Chromium keeps no frame pointers), so the libraries' names are again the narrowest
// match. Only Qt WebEngine loads libudev.
#include "lsan_suppressions.h"

extern "C" const char* __lsan_default_suppressions() {
  return DZ_LSAN_SUPPRESSIONS
         "leak:libQt6WebEngineCore.so\n"
         "leak:libudev.so\n";
}
