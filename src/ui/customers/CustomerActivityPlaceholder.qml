import QtQuick
import Dz.Kit

// Stands in for the activity tab of the customer hub until its feed exists: the paper page.
Rectangle {
    objectName: "customerActivity"
    color: Theme.paper
}
