import QtQuick
import Dz.Kit

// Stands where the ScannerView screen goes until its own family builds it, with the interface the
// shell presents it through: the AppContext, and a request to close (the shell clears its flag).
ScreenPlaceholder {
    objectName: "scannerView"
    property QtObject context
    // The active customer's id ("" when none).
    property string shopId

    title: "مسح الباركود"
    closable: true
}
