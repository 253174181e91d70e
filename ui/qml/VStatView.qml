import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// A caption over a value; the value shrinks down to 0.6 of its size to stay on one line.
ColumnLayout {
    id: root
    property string label
    property string value

    spacing: 2

    Label {
        objectName: "label"
        text: root.label
        horizontalAlignment: Text.AlignHCenter
        elide: Text.ElideRight
        Layout.fillWidth: true
        Layout.minimumWidth: 0
    }
    Label {
        objectName: "value"
        text: root.value
        font.pointSize: Theme.title2Size
        fontSizeMode: Text.HorizontalFit
        minimumPointSize: Theme.title2Size * 0.6
        maximumLineCount: 1
        horizontalAlignment: Text.AlignHCenter
        Layout.fillWidth: true
        Layout.minimumWidth: 0
    }
}
