import QtQuick
import Dz.Customers as Customers

// The customers family's customer picker, presented by the shell: the AppContext and its flag
// in; a chosen customer (the shell closes the cart drawer), a new customer or the customers
// console asked for, and a request to clear the flag out.
Customers.ClientPicker {
    objectName: "clientPickerModal"
    property bool open: false
    signal customerSelected()

    isPresented: open
    showsCreateNew: true
    showsManage: true
    onSelected: customerSelected()
}
