import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// A bar filled in proportion to numerator / denominator, followed by "N of M".
RowLayout {
    id: root
    property real numerator: 0
    property real denominator: 0

    spacing: Theme.spacing

    Item {
        id: bar
        objectName: "progressBar"
        // Multiply first, then divide; a fill past the end shows a full bar, and one that is not a
        // number (a denominator of 0) shows an empty one.
        readonly property real fillWidth: {
            const w = width * root.numerator / root.denominator
            return isFinite(w) ? Math.max(0, Math.min(w, width)) : (w > 0 ? width : 0)
        }
        Layout.fillWidth: true
        implicitHeight: 20

        Rectangle {
            anchors.fill: parent
            radius: 10
            color: Theme.gray
        }
        // The fill is the track's rounded shape cut at the fill width.
        Item {
            objectName: "progressFill"
            width: bar.fillWidth
            height: bar.height
            clip: true
            Rectangle {
                width: bar.width
                height: bar.height
                radius: 10
                color: Theme.accent
            }
        }
    }
    Label {
        objectName: "progressLabel"
        text: Formats.progressLabel(root.numerator, root.denominator)
    }
}
