import QtQuick
import Dz.Kit

// Stands where the CustomerDetailHub screen goes until its own family builds it, with the interface the
// shell presents it through: the AppContext, and a request to close (the shell clears its flag).
ScreenPlaceholder {
    objectName: "customerDetailHub"
    property QtObject context
    // The active customer's id ("" when none).
    property string shopId

    title: "تفاصيل الزبون"
    closable: true
}
