/*
 * Fills the context's save and image dialog slots with new Qt Widgets implementations.
 */
#include "app/desktop_dialogs.h"

#include <memory>

#include "platform/qt/widgets/qt_image_file_dialog.h"
#include "platform/qt/widgets/qt_save_file_dialog.h"
#include "ui/bridge/app_context.h"

namespace dz::app {

// Keeps no pointer itself, so the dialogs live only while others share them.
void giveDesktopDialogs(ui::AppContext& context) {
  context.setSaveFileDialog(std::make_shared<platform::qt::QtSaveFileDialog>());
  context.setImageFileDialog(std::make_shared<platform::qt::QtImageFileDialog>());
}

}  // namespace dz::app
