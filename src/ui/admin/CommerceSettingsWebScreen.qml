import QtQuick
import Dz.Admin

// The platform's store settings page, full screen. The same API as AdminWebScreen without `page`:
//
//   context: QtObject       (required) the AppContext
//   signal dismissed()      the close button was tapped; the presenter closes the screen
AdminWebScreen {
    objectName: "commerceSettingsWebScreen"
    page: "settings"
}
