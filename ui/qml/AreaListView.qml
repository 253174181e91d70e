import QtQuick
import QtQuick.Controls

// The list of areas; filled in as the search and import arrive.
Page {
    id: root
    header: ToolBar {
        Label {
            anchors.centerIn: parent
            text: ""
        }
    }
    ListView {
        anchors.fill: parent
        model: []
    }
}
