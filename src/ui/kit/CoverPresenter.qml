import QtQuick
import Dz.Kit

// Full-screen covers above the shell. Place it last in the shell, over the whole screen, and
// declare the covers (FullScreenPage, or any item with an `open` property) inside it:
//
//   CoverPresenter {
//       anchors.fill: parent
//       FullScreenPage { open: shell.settingsOpen; SettingsConsole {} }
//       FullScreenPage { open: shell.reportsOpen; ReportsWebScreen {} }
//   }
//
// Each cover fills the presenter. A cover that opens goes above every cover opened before it,
// whatever their order here; a closing cover stays where it was until it has left.
//
//   anyOpen: bool           (read only) some cover is open
//   topCover: Item          (read only) the open cover on top, or null
Item {
    id: presenter
    readonly property bool anyOpen: order.openCount > 0
    readonly property Item topCover: order.top >= 0 ? d.covers[order.top] : null

    CoverOrder {
        id: order
    }

    QtObject {
        id: d
        property var covers: []

        function track(cover, index) {
            cover.anchors.fill = presenter;
            const follow = () => {
                order.setOpen(index, cover.open);
                cover.z = order.depth(index);
            };
            cover.openChanged.connect(follow);
            follow();
        }
    }

    Component.onCompleted: {
        const covers = [];
        for (let i = 0; i < children.length; ++i) {
            if (children[i].open !== undefined)
                covers.push(children[i]);
        }
        d.covers = covers;
        covers.forEach((cover, index) => d.track(cover, index));
    }
}
