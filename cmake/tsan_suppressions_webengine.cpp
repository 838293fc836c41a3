// The race-check suppressions of a thread-sanitizer program that links Qt WebEngine: those of
// every program (see tsan_suppressions.h) and those for Chromium, which runs inside it.
//
// Qt WebEngine runs Chromium's threads, whose own locks and atomics are invisible to the checker
// too: its interceptor calls are ignored like Qt Core's, and races with a frame inside the
// library, or in libevent, which Chromium's message loops run on (the checker cannot see their
// hand-over of file descriptors between Chromium's threads; only Qt WebEngine loads libevent),
// are suppressed.
// Chromium starts threads of its own inside Qt WebEngine that it never joins (it ends them at
// exit without waiting): thread-leak reports whose thread was made in that library alone.
// Chromium's threads hand strings to each other under their own locks, and because the test
// programs define std::string's inline members too, some of Chromium's string work runs through
// the programs' instrumented copies while the rest (std::string::find, in libstdc++.so) does not:
// a string one Chromium thread made and another searches is reported, with a stack that ends in
// libstdc++ (Chromium keeps no frame pointers) and no frame to tell it apart. Reports through
// that one function of libstdc++ are suppressed. In these programs our own calls of it are then
// unchecked too, the price of the web views' threads running in the same process; the programs
// without the web engine keep them checked.
#include "tsan_suppressions.h"

extern "C" const char* __tsan_default_suppressions() {
  return DZ_TSAN_SUPPRESSIONS
         "called_from_lib:libQt6WebEngineCore.so\n"
         "race:libQt6WebEngineCore.so\n"
         "race:libevent-2.1.so\n"
         "thread:libQt6WebEngineCore.so\n"
         "race:std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> "
         ">::find(char const*, unsigned long, unsigned long) const\n";
}
