// Leak-check suppressions built into the test programs of address-sanitizer builds
// (DZ_SANITIZE=address), so that they apply under ctest and when a program is run by hand.
//
// libcrypto.so: OpenSSL keeps state for each thread that uses it (error queue, random
// generators) and frees it when the thread exits, through a thread-exit hook that its own
// exit-time cleanup removes. The threads of the blocking-work pool make UUIDs and are joined
// only during static destruction, after OpenSSL's cleanup has run, so each such thread's state
// is reported at exit. It is one set per thread, never per operation, and the process is ending.
// The frames inside libcrypto carry no frame pointers, so the reported stacks end inside the
// library and its name is the narrowest thing a suppression can match; an OpenSSL object that our
// own code forgets to free is therefore hidden here too and must be looked for with a full
// unwind (ASAN_OPTIONS=fast_unwind_on_malloc=0), whose stacks reach our code.
//
// libglib-2.0.so: libsecret makes one item object for every item a search finds, through GIO's
// asynchronous initialisation (secret_item_new_for_dbus_path), which keeps 8 bytes per object
// that nothing frees; our code frees the search result itself. The reported stacks end in
// g_malloc0 for the same reason as above, so the library's name is again the narrowest match,
// and a full unwind is again the way to look for GLib objects our own code forgets.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libcrypto.so\n"
         "leak:libglib-2.0.so\n";
}
