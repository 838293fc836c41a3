#pragma once
// The faces the app draws with, bundled into the program as Qt resources: IBM Plex Sans Arabic
// (regular, medium, semibold, bold) and IBM Plex Mono (regular, bold). Receipts, PDFs and the
// views all draw with these, so every surface shapes the same text the same way.

namespace dz::platform::qt {

inline constexpr const char* kSansFamily = "IBM Plex Sans Arabic";
inline constexpr const char* kMonoFamily = "IBM Plex Mono";

// Adds the bundled faces to the application's font database the first time it is called; later
// calls only report the first call's outcome. Safe to call from several threads at once. Needs
// a QGuiApplication. Returns false (and logs which face) when a face could not be added; text
// then falls back to whatever fonts the system has.
bool ensureBundledFonts();

}  // namespace dz::platform::qt
