import QtQuick

// Internal to the kit: the life of presented content, shared by every modal and cover.
// While `open` is true the content exists (`present`) and `progress` runs to 1; when `open`
// turns false `progress` runs back to 0 and only then `present` turns false, so the content
// leaves with its transition and is destroyed after it. Opened again while it still leaves, the
// content comes back as it was, or, with `freshOnReopen` (modals, sheets, covers and popovers,
// which serve one presentation each), the old content goes at once and new content is made. Created open, it is
// present at once, without a transition. The owner's flag is the only input: nothing here writes `open`.
QtObject {
    id: presence
    property bool open: false
    property int duration: 220
    property bool freshOnReopen: false
    // 0 when gone, 1 when fully shown; animated.
    property real progress: 0
    // Read only: whether the content should exist.
    property bool present: false
    // Changes of `open` while the owner is being created are its initial value, not a change.
    property bool completed: false

    property NumberAnimation animation: NumberAnimation {
        target: presence
        property: "progress"
        easing.type: Easing.OutCubic
        onFinished: presence.settle()
    }

    function follow() {
        if (!completed)
            return;
        animation.stop();
        if (open && present && freshOnReopen) {
            // Still present while closed: the content of the presentation that is leaving must
            // not serve the new one.
            present = false;
            present = true;
        } else if (open)
            present = true;
        else if (!present)
            return;
        const target = open ? 1 : 0;
        const duration = Math.round(presence.duration * Math.abs(target - progress));
        if (duration <= 0) {
            progress = target;
            settle();
            return;
        }
        animation.from = progress;
        animation.to = target;
        animation.duration = duration;
        animation.start();
    }
    function settle() {
        if (!open && progress === 0)
            present = false;
    }

    onOpenChanged: follow()
    Component.onCompleted: {
        completed = true;
        if (open) {
            progress = 1;
            present = true;
        }
    }
}
