import QtQuick
import QtQuick.Controls
import Tessaly

ApplicationWindow {
    id: window
    width: 1000
    height: 800
    minimumWidth: 560
    minimumHeight: 480
    visible: true
    title: stack.currentItem && stack.currentItem.title ? "Tessaly — " + stack.currentItem.title : "Tessaly"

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
        sequences: [StandardKey.Back, "Escape"]
        enabled: stack.depth > 1
        onActivated: stack.pop()
    }
}
