import QtQuick
import QtQuick.Controls
import Tessaly

// A column header of the area list: a flat button whose text wraps within its width.
Button {
    id: root
    flat: true
    padding: 2
    contentItem: Label {
        text: root.text
        font.bold: true
        font.pointSize: Theme.headlineSize
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
