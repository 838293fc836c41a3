// Race-check suppressions built into the test programs of thread-sanitizer builds
// (DZ_SANITIZE=thread), so that they apply under ctest and when a program is run by hand.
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
// Qt WebEngine runs Chromium's threads, whose own locks and atomics are invisible to the checker
// too: its interceptor calls are ignored like Qt Core's, and races with a frame inside the
// library, or in libevent, which Chromium's message loops run on (the checker cannot see their
// hand-over of file descriptors between Chromium's threads), are suppressed. Qt Quick
// Templates' theme is destroyed at exit after the type loader's thread has touched it, under
// Qt's locks: races with a frame in that library.
// Qt Quick decodes pictures (a cheque's photo, a product's) on its pixmap reader's thread and
// hands the decoded image and its texture factory to the GUI thread under its own locks; the
// GUI thread frees them when the window goes. Its interceptor calls (new and delete) are ignored
// like Qt Core's.
// ICU keeps caches (the root locale, the break rules) that any thread fills once and others
// read, ordered by ICU's own mutexes and atomics, invisible to the checker: a grapheme split on a
// pool thread reads what another pool thread's split made. The interceptor calls of ICU's two
// libraries are ignored likewise, together (a mutex one takes, the other releases); our break
// iterators are one per call, never shared.
// GStreamer (behind Qt Multimedia's camera probe) releases a GLib mutex the checker saw destroyed:
// mutex reports from that library alone.
//
// std::exception_ptr counts its references with atomics inside libstdc++.so, which is not built
// with the sanitizer either. An exception rethrown to a test on one thread, while a copy of its
// exception_ptr is still held by a handler on an executor thread, is then destroyed by whichever
// thread lets go last, and that destruction is reported against the other thread's earlier reads
// of the exception (its what()). Only reports with that release in a stack are suppressed; a use
// of an exception after its last reference is gone is a use after free, which the
// address-sanitizer build reports.
extern "C" const char* __tsan_default_suppressions() {
  return "race:std::__exception_ptr::exception_ptr::_M_release\n"
         "called_from_lib:libsecret-1.so\n"
         "called_from_lib:libglib-2.0.so\n"
         "called_from_lib:libgobject-2.0.so\n"
         "called_from_lib:libgio-2.0.so\n"
         "called_from_lib:libQt6Core.so\n"
         "called_from_lib:libQt6Gui.so\n"
         "called_from_lib:libQt6Qml.so\n"
         "called_from_lib:libQt6Quick.so\n"
         "called_from_lib:libicuuc.so\n"
         "called_from_lib:libicui18n.so\n"
         "race:_qmlcache_loader.cpp\n"
         "called_from_lib:libQt6WebEngineCore.so\n"
         "race:libQt6WebEngineCore.so\n"
         "race:libevent-2.1.so\n"
         "race:libQt6QuickTemplates2.so\n"
         "mutex:libgstreamer-1.0.so\n";
}
