import QtQuick
import QtQuick.Templates as T
import Dz.Kit
import Dz.Customers

// ClientPicker: the modal list in which the rep chooses the customer of the sale. Lay it over
// the console (anchors.fill) after the console's other items. Each presentation starts with an
// empty search.
//
//   context: QtObject        (required) the AppContext
//   isPresented: bool        the owner's flag; the picker never writes it
//   showsCreateNew: bool     offer the new-customer button (default false)
//   showsManage: bool        offer the manage-customers button (default false)
//   signal selected()        a customer was picked (it is now AppState's active tab);
//                            dismissRequested() follows
//   signal createNewRequested()  the new-customer button; dismissRequested() follows
//   signal manageRequested()     the manage-customers button; dismissRequested() follows
//   signal dismissRequested()    the owner sets its flag to false
Item {
    id: root
    required property QtObject context
    property bool isPresented: false
    property bool showsCreateNew: false
    property bool showsManage: false
    signal selected()
    signal createNewRequested()
    signal manageRequested()
    signal dismissRequested()


    ModalScrim {
        anchors.fill: parent
        isPresented: root.isPresented
        maxWidth: 560
        onDismissRequested: root.dismissRequested()

        Column {
            id: card
            width: parent ? parent.width : 0

            ClientPickerModel {
                id: picker
                context: root.context
                showsCreateNew: root.showsCreateNew
            }

            ModalHeader {
                width: parent.width
                title: CustomersText.t.pickerTitle
                subtitle: CustomersText.t.pickerSubtitle
                onClose: root.dismissRequested()
            }

            // The toolbar: search, then the optional buttons; a hairline below.
            Item {
                width: parent.width
                height: 84
                Row {
                    id: toolbar
                    anchors.fill: parent
                    anchors.margins: 20
                    spacing: 10
                    SearchField {
                        id: search
                        objectName: "pickerSearch"
                        width: toolbar.width - (newButton.visible ? newButton.width + 10 : 0)
                               - (manageButton.visible ? manageButton.width + 10 : 0)
                        height: 44
                        clearable: false
                        iconSize: 18
                        text: picker.query
                        placeholder: CustomersText.t.pickerSearchPlaceholder
                        onTextEdited: (text) => { picker.query = text; }
                    }
                    ToolbarButton {
                        id: newButton
                        objectName: "pickerNewCustomer"
                        visible: root.showsCreateNew
                        primary: true
                        // The empty state names this button: its title always shows.
                        iconName: "plus"
                        title: CustomersText.t.newCustomer
                        Accessible.name: CustomersText.t.newCustomerLabel
                        onClicked: {
                            root.createNewRequested();
                            root.dismissRequested();
                        }
                    }
                    ToolbarButton {
                        id: manageButton
                        objectName: "pickerManage"
                        visible: root.showsManage
                        showsTitle: toolbar.width >= 440
                        iconName: "store"
                        title: CustomersText.t.manageCustomers
                        onClicked: {
                            root.manageRequested();
                            root.dismissRequested();
                        }
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Theme.lineSoft
                }
            }

            // The list area: the rows, or one state block.
            Item {
                width: parent.width
                height: picker.listState === "rows"
                        ? Math.min(380, list.contentHeight + 16) : stateBlock.implicitHeight

                ListView {
                    id: list
                    objectName: "pickerList"
                    visible: picker.listState === "rows"
                    anchors.fill: parent
                    anchors.margins: 8
                    clip: true
                    model: picker.rows
                    boundsBehavior: Flickable.StopAtBounds
                    delegate: ClientPickerRow {
                        width: list.width
                        onClicked: {
                            picker.pick(shopId);
                            root.selected();
                            root.dismissRequested();
                        }
                    }
                }

                Item {
                    id: stateBlock
                    visible: picker.listState !== "rows"
                    width: parent.width
                    implicitHeight: picker.listState === "loading" ? loading.implicitHeight + 100
                                  : picker.listState === "failed" ? failed.implicitHeight + 60
                                  : empty.implicitHeight + 60

                    EmptyStateView {
                        id: empty
                        objectName: picker.listState === "noMatch" ? "pickerNoMatch" : "pickerEmpty"
                        visible: picker.listState === "noMatch" || picker.listState === "empty"
                        anchors.centerIn: parent
                        width: parent.width
                        icon: picker.listState === "noMatch" ? "search" : "store"
                        iconColor: Theme.ink4
                        title: picker.listState === "noMatch" ? CustomersText.t.noMatchTitle
                                                              : CustomersText.t.noCustomersTitle
                        subtitle: picker.listState === "noMatch" ? CustomersText.t.noMatchSubtitle
                                                                 : picker.emptySubtitle
                    }

                    Column {
                        id: loading
                        objectName: "pickerLoading"
                        visible: picker.listState === "loading"
                        anchors.centerIn: parent
                        spacing: 12
                        Accessible.role: Accessible.StaticText
                        Accessible.name: CustomersText.t.loadingCustomersLabel
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            name: "refresh"
                            size: 22
                            color: Theme.ink3
                            RotationAnimator on rotation {
                                running: loading.visible
                                from: 0
                                to: 360
                                duration: 900
                                loops: Animation.Infinite
                            }
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: CustomersText.t.loadingCustomers
                            font: Theme.font(13)
                            color: Theme.ink3
                        }
                    }

                    Column {
                        id: failed
                        visible: picker.listState === "failed"
                        anchors.centerIn: parent
                        width: parent.width
                        spacing: 14
                        EmptyStateView {
                            objectName: "pickerFailed"
                            width: parent.width
                            icon: "store"
                            iconColor: Theme.danger
                            title: CustomersText.t.loadFailedTitle
                            subtitle: CustomersText.t.loadFailedSubtitle
                        }
                        T.AbstractButton {
                            objectName: "pickerRetry"
                            anchors.horizontalCenter: parent.horizontalCenter
                            implicitWidth: retryRow.implicitWidth + 32
                            implicitHeight: 40
                            onClicked: picker.retry()
                            contentItem: Item {
                                Row {
                                    id: retryRow
                                    anchors.centerIn: parent
                                    spacing: 8
                                    Icon {
                                        anchors.verticalCenter: parent.verticalCenter
                                        name: "refresh"
                                        size: 15
                                        color: Theme.ink2
                                    }
                                    Text {
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: CustomersText.t.retry
                                        font: Theme.font(13.5, Font.DemiBold)
                                        color: Theme.ink2
                                    }
                                }
                            }
                            background: Rectangle {
                                radius: 8
                                color: Theme.surface
                                border.color: Theme.line
                                border.width: 1
                            }
                        }
                    }
                }
            }
        }
    }
}
