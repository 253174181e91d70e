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
        const name = title !== "" ? qsTr("Tessaly — %1").arg(title) : qsTr("Tessaly")
        return areaList.statusText !== "" ? qsTr("%1 — %2").arg(name).arg(areaList.statusText) : name
    }

    // The controls take the desktop's colours, dark schemes included: Qt 6.4's Fusion style
    // otherwise keeps its own light palette whatever the desktop's is.
    SystemPalette {
        id: disabledColors
        colorGroup: SystemPalette.Disabled
    }
    palette.window: Theme.palette.window
    palette.windowText: Theme.palette.windowText
    palette.base: Theme.palette.base
    palette.alternateBase: Theme.palette.alternateBase
    palette.text: Theme.palette.text
    palette.placeholderText: Theme.palette.placeholderText
    palette.button: Theme.palette.button
    palette.buttonText: Theme.palette.buttonText
    palette.light: Theme.palette.light
    palette.midlight: Theme.palette.midlight
    palette.mid: Theme.palette.mid
    palette.dark: Theme.palette.dark
    palette.shadow: Theme.palette.shadow
    palette.highlight: Theme.palette.highlight
    palette.highlightedText: Theme.palette.highlightedText
    palette.disabled.windowText: disabledColors.windowText
    palette.disabled.text: disabledColors.text
    palette.disabled.buttonText: disabledColors.buttonText

    StackView {
        id: stack
        objectName: "stack"
        anchors.fill: parent
        initialItem: AreaListView {
            id: areaList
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
