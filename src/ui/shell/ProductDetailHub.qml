import QtQuick
import Dz.Kit

// Stands where the ProductDetailHub screen goes until its own family builds it, with the interface the
// shell presents it through: the AppContext, and a request to close (the shell clears its flag).
ScreenPlaceholder {
    objectName: "productDetailHub"
    property QtObject context

    title: "منتج جديد"
    closable: true
}
