pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// The one window: a stack of pages over the area list.
ApplicationWindow {
    id: window
    width: 1000
    height: 800
    minimumWidth: 560
    minimumHeight: 480
    visible: true
    title: {
        const title = (stack.currentItem as Page)?.title ?? ""
        return title !== "" ? qsTr("Tessaly — %1").arg(title) : qsTr("Tessaly")
    }

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: AreaListView {
            objectName: "areaList"
        }
    }

    // Back from a pushed page.
    Shortcut {
        sequences: [StandardShortcuts.Back, "Escape"]
        enabled: stack.depth > 1
        onActivated: stack.pop()
    }
}
