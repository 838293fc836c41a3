import QtQuick

// Internal to the kit: the area a dialog dims. Declared inside a dialog that may sit in one part
// of a screen (a tab's page under the screen's header), it lays itself over the whole window, so
// the backdrop dims everything and the card stands in the window's middle. It stays in its
// dialog's place in the item tree, so what is drawn after the dialog stays above it. A clipping
// ancestor (a sheet) bounds it to what that ancestor shows.
//
//   shown: bool             the dialog shows: the layer takes its place now and follows the
//                           window's size and its dialog's box while it shows
Item {
    id: layer
    property bool shown: false

    function place() {
        const host = layer.parent;
        if (!shown || !host || !host.Window.window)
            return;
        let area = Qt.rect(0, 0, host.Window.width, host.Window.height);
        for (let item = host; item; item = item.parent) {
            if (!item.clip)
                continue;
            const box = item.mapToItem(null, 0, 0, item.width, item.height);
            const left = Math.max(area.x, box.x);
            const top = Math.max(area.y, box.y);
            const right = Math.min(area.x + area.width, box.x + box.width);
            const bottom = Math.min(area.y + area.height, box.y + box.height);
            area = Qt.rect(left, top, Math.max(0, right - left), Math.max(0, bottom - top));
        }
        const origin = host.mapFromItem(null, area.x, area.y);
        layer.x = origin.x;
        layer.y = origin.y;
        layer.width = area.width;
        layer.height = area.height;
    }

    onShownChanged: place()
    Component.onCompleted: place()
    Connections {
        target: layer.parent
        function onXChanged() { layer.place() }
        function onYChanged() { layer.place() }
        function onWidthChanged() { layer.place() }
        function onHeightChanged() { layer.place() }
    }
    // An ancestor that moves (a cover still sliding in) moves the dialog's place in the window:
    // while the dialog shows, it is placed again after each animated frame.
    Connections {
        target: layer.shown ? layer.Window.window : null
        function onAfterAnimating() { layer.place() }
    }
    Connections {
        target: layer.parent ? layer.parent.Window : null
        function onWidthChanged() { layer.place() }
        function onHeightChanged() { layer.place() }
    }
}
