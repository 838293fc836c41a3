import QtQuick
import Dz.Kit
import Dz.Catalog

// The product editor's cover: ProductEditorView over the whole screen, sliding up from the
// bottom edge while `open`.
//
// QML API (CatalogGrid, the shell's new-product menu):
//   required property QtObject context   the AppContext
//   property bool open                   the cover is shown (the owner's flag)
//   property string productId            the product being edited
//   property bool isNew                  a new product instead (a fresh draft)
//   signal dismissed()                   the editor is done: the owner lowers its flag
FullScreenPage {
    id: cover
    objectName: "productEditor"
    required property QtObject context
    property string productId
    property bool isNew: false
    signal dismissed()

    // Escape asks to close as "إلغاء" does: at once, or after asking when there is typed work.
    cancels: true
    onDismissRequested: contentItem.model.requestCancel()

    ProductEditorView {
        context: cover.context
        productId: cover.productId
        isNew: cover.isNew
        onDismissed: cover.dismissed()
    }
}
