#pragma once
// The desktop's own dialogs that main() gives the screens: the save dialog for copies of exported
// receipts and the open dialog for pictures from files (no camera, "from files", a cheque's
// photo). Both are Qt Widgets dialogs in the application's language and direction; they need a
// QApplication. Call once, before the screens that use them are made.
namespace dz::ui {
class AppContext;
}

namespace dz::app {

void giveDesktopDialogs(ui::AppContext& context);

}  // namespace dz::app
