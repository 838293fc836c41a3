#pragma once
// Race-check suppressions built into the programs of thread-sanitizer builds (DZ_SANITIZE=thread),
// so that they apply under ctest and when a program is run by hand. Every such program gets one
// of two files, chosen by CMake: tsan_suppressions.cpp (this list alone) or, for a program that
// links Qt WebEngine, tsan_suppressions_webengine.cpp (this list and Chromium's). A suppression
// names a library or a function wherever it runs, so Chromium's are kept out of the programs
// that never load it, where they could only hide reports of our own code.
//
// The system's libsecret, GLib (with GObject and GIO), Qt Core and Qt Gui are not built with the
// sanitizer: their own locks, semaphores and atomics are invisible to it, while their calls to
// memcpy, malloc, free and the pthread functions are seen through its interceptors. Memory that
// such a library hands from one of its threads to another under its own lock is then reported as
// a race inside the library: libsecret's calls run on GLib's "pool" and "gdbus" threads, and Qt
// converts and encodes large images on the threads of its global pool. "called_from_lib" makes
// the checker ignore what these libraries do through its interceptors, as it already cannot see
// the rest of what they do; the libraries of one stack are listed together, since a lock that one
// of them makes and another takes (GLib's recursive mutexes, taken in GObject) would otherwise be
// half seen. Accesses made by our own code stay checked, on whichever thread they run.
//
// Qt Qml loads and compiles QML types on its type loader's thread and hands them to the GUI
// thread under its own locks, which the checker cannot see either: the library's own accesses
// through the interceptors are ignored in the same way, and only that library's. The type
// loader also looks compiled QML up in the registries that Qt's QML compiler generates into each
// of our QML modules (the *_qmlcache_loader.cpp files of the build tree, Qt's code, not ours);
// those lookups and the registries' destruction at exit are ordered by the same invisible locks,
// so reports with a frame in those generated files are suppressed.
//
// Qt Quick Templates' theme is destroyed at exit after the type loader's thread has touched it,
// under Qt's locks: races with a frame in that library.
// Qt Quick decodes pictures (a cheque's photo, a product's) on its pixmap reader's thread and
// hands the decoded image and its texture factory to the GUI thread under its own locks; the
// GUI thread frees them when the window goes. Its interceptor calls (new and delete) are ignored
// like Qt Core's.
// ICU keeps caches (the root locale, the break rules) that any thread fills once and others
// read, ordered by ICU's own mutexes and atomics, invisible to the checker: a grapheme split on a
// pool thread reads what another pool thread's split made. The interceptor calls of ICU's two
// libraries are ignored likewise, together (a mutex one takes, the other releases); our break
// iterators are one per call, never shared.
// The date library's time-zone part (libdate-tz, the system's build) reads the zone list and each
// zone's rules from the system's zone files the first time a zone is asked for, and publishes
// the list through an atomic of its own (the list's head), which the checker cannot see: two
// threads that each ask for their first day text (two development servers started at once, each
// loading its seed) have the second's reads of the loaded list (through the memcmp interceptor,
// from inside the library) reported against the first's loading. Its interceptor calls are
// ignored like ICU's; our code only asks it for zones and reads their answers.
// GStreamer (behind Qt Multimedia's camera probe) releases a GLib mutex the checker saw destroyed:
// mutex reports from that library alone.
// fontconfig, which Qt Gui (in every program that draws text) and Chromium's threads both ask for
// fonts, makes its own locks on first use and publishes them through its own atomics, which the
// checker cannot see: the first lock taken on another thread is reported against its making on
// the GUI thread. Its interceptor calls are ignored like Qt Core's; our code does not call it.
// glibc's loader makes a thread's block of a loaded library's thread-local storage on first use
// and frees it when a later thread takes over the dead thread's cached stack, both under the
// loader's own locks (not the pthread functions the checker sees): a pool thread of Qt's that
// ends and a new one are reported against each other. Reports whose stack holds the loader's
// release of that block are suppressed; nothing of ours runs in it.
//
// Nothing is suppressed for std::exception_ptr. It counts its references with atomics inside
// libstdc++.so, which the checker cannot see, so an exception whose exception_ptr is held on two
// threads at once is destroyed by whichever lets go last, and that is reported against the other
// thread's reads of it. A suppression of reports with the release in a stack would also hide
// what our own exception types' destructors do, and the checker matches a name anywhere in a
// stack, never "called directly by", so it cannot be narrowed to the library's own part. Our code
// instead hands an error to another thread only when the handing thread keeps no reference to it.
// Moving the exception_ptr is not always enough: a coroutine resumed with an error (a blocking
// call's, say) runs inside the Asio handler that resumed it, and that handler holds its own copy
// of the error until it returns, after the coroutine next suspends. A watched query that handed
// its database's error to its reader from there failed about one run in 35 under the checker
// (AttachmentTableTest.AWatchOnAMissingTable..., still 4 in 100 with every copy of its own turned
// into a move); handing it over one turn of its strand later, once that handler has returned,
// none in 400. Should such a report come back, find the reference the handing thread still holds
// (a copy, or the argument of the handler that resumed the coroutine) and hand the error over
// once it is gone.
#define DZ_TSAN_SUPPRESSIONS                \
  "called_from_lib:libsecret-1.so\n"        \
  "called_from_lib:libglib-2.0.so\n"        \
  "called_from_lib:libgobject-2.0.so\n"     \
  "called_from_lib:libgio-2.0.so\n"         \
  "called_from_lib:libQt6Core.so\n"         \
  "called_from_lib:libQt6Gui.so\n"          \
  "called_from_lib:libQt6Qml.so\n"          \
  "called_from_lib:libQt6Quick.so\n"        \
  "called_from_lib:libicuuc.so\n"           \
  "called_from_lib:libicui18n.so\n"         \
  "called_from_lib:libdate-tz.so\n"         \
  "race:_qmlcache_loader.cpp\n"             \
  "race:libQt6QuickTemplates2.so\n"         \
  "mutex:libgstreamer-1.0.so\n"             \
  "called_from_lib:libfontconfig.so\n"      \
  "race:_dl_deallocate_tls\n"
