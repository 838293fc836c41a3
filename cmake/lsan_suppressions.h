#pragma once
// Leak-check suppressions and the address and undefined-behaviour checkers' options, built into
// the programs of address-sanitizer builds (DZ_SANITIZE=address), so that they apply under ctest
// and when a program is run by hand. Every such program gets one of two files, chosen by CMake:
// lsan_suppressions.cpp (this list alone) or, for a program that links Qt WebEngine,
// lsan_suppressions_webengine.cpp (this list and Chromium's); both define the options below. A
// suppression for a library that only Qt WebEngine loads is kept out of the other programs.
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
//
// QSGTexture::QSGTexture (libQt6Quick.so): Qt Quick's software scene graph makes a texture (a
// pixmap of the item's image) for each image an item shows, through its render context
// (QSGRenderContext::textureForFactory), and keeps it in the render context until the image
// is released; the render context is destroyed at exit without freeing the textures it still
// holds (icon images of Qt Quick Controls and of Qt Quick Dialogs' file dialog, the images of
// Image items). Each such texture and its private part point at each other, so the whole group
// (texture, pixmap, image data) is reported as indirect leaks with no direct one; the stacks
// have no frame of ours. Suppressing the allocation of a texture's private part, in Qt's own
// texture constructor, lets the checker skip everything it reaches as well; our code makes no
// scene-graph textures of its own.
// libfontconfig.so: Chromium, inside Qt WebEngine, asks fontconfig for a font configuration it
// keeps for the life of the process and does not free at exit (see
// lsan_suppressions_webengine.cpp); fontconfig is loaded by every program that draws text (Qt Gui
// asks it for fonts), and our code never calls it, so its suppression is in every program.
#define DZ_LSAN_SUPPRESSIONS  \
  "leak:libcrypto.so\n"       \
  "leak:libglib-2.0.so\n"     \
  "leak:libfontconfig.so\n"   \
  "leak:QSGTexture::QSGTexture\n"

// The address and undefined-behaviour checkers' run-time options for these programs (defined here,
// in whichever of the two files a program gets). What a person passes in ASAN_OPTIONS or
// UBSAN_OPTIONS is read after these and adds to them (an option named in both takes the person's
// value).
//
// detect_stack_use_after_return=1: a function's locals live in a frame of their own that stays
// poisoned after it returns, instead of on the thread's stack where the next call reuses them at
// once. A coroutine that keeps a reference to its caller's temporary (a `const std::string&`
// parameter given a string made in the call) and reads it after the caller has returned is then
// reported as a stack-use-after-return at the read, naming the frame the string lived in;
// without it the read sees whatever the next call left there and fails, if at all, somewhere
// else.
//
// new_delete_type_mismatch=0: Qt WebEngine (its view's private destructor and the Chromium code
// below it) releases objects through sized deletes whose size is not the allocated one, which the
// checker reports as an error and ends the program with; the report has no frame of ours, and the
// checker offers no way to suppress one library's reports of this kind, only the check as a
// whole. Our own code is still held to it at compile time: deleting an object through a base
// without a virtual destructor, the usual cause, is an error there (-Wdelete-non-virtual-dtor,
// part of -Wall, with -Werror). Every other check stays on.
extern "C" const char* __asan_default_options() {
  return "detect_stack_use_after_return=1:new_delete_type_mismatch=0";
}

// print_stacktrace=1: an undefined-behaviour report shows the stack that led to it, not only
// the line.
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
