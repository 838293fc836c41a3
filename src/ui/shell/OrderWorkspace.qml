import QtQuick
import Dz.Kit

// Stands where the order workspace goes until the order family builds it, with the interface
// the console gives it: the active customer (or none), the scanner and customer-picker
// requests, and the cart drawer's flag, which belongs to the shell.
ScreenPlaceholder {
    objectName: "orderWorkspace"
    property QtObject context
    // The active customer's id; "" when no customer is active.
    property string shopId
    // The shell's cart drawer flag (read; changes go through cartOpenRequested).
    property bool cartOpen: false
    signal scanRequested()
    signal selectCustomerRequested()
    signal cartOpenRequested(bool open)

    title: "مساحة الطلب"
}
