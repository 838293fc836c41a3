import QtQuick
import QtQuick.Templates as T
import Dz.Kit

// A full-width action of the order-confirmed card: the tinted (or solid) label, 48 high, with
// its title as accessible name and an optional hint.
T.AbstractButton {
    id: control
    property string title
    property string iconName
    property bool solid: false
    property string hint

    implicitHeight: 48
    implicitWidth: label.implicitWidth
    Accessible.name: title
    Accessible.description: hint

    contentItem: Item {}
    background: ConfirmedActionLabel {
        id: label
        title: control.title
        iconName: control.iconName
        solid: control.solid
    }
}
