import QtQuick
import Dz.Admin

// The platform's reports page, full screen. The same API as AdminWebScreen without `page`:
//
//   context: QtObject       (required) the AppContext
//   signal dismissed()      the close button was tapped; the presenter closes the screen
AdminWebScreen {
    objectName: "reportsWebScreen"
    page: "reports"
}
