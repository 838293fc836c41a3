import QtQuick
import Dz.Customers as Customers

// The customers console of the customers family, presented by the shell as a cover: the
// AppContext in, and a request to close (the shell clears its flag).
Customers.CustomersConsole {
    objectName: "customersConsole"
}
