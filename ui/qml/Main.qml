import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: window
    width: 900
    height: 760
    visible: true
    title: "Tessaly"

    AreaListView {
        anchors.fill: parent
    }
}
