import QtQuick
import Dz.Kit

// The search field style: a FramedTextField with the "search" icon at the leading edge and a
// clear button while it holds text. Same properties and signals as FramedTextField; set
// `placeholder` ("ابحث بالاسم أو الباركود أو الصنف…") and, where a screen asks for it,
// `iconSize` and `font`.
FramedTextField {
    icon: "search"
    clearable: true
}
