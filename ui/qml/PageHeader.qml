pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Tessaly

// The bar of a pushed page: a back button and the page title, inline.
ToolBar {
    id: root
    property string title
    signal back()

    RowLayout {
        anchors.fill: parent
        spacing: Theme.spacing

        ToolButton {
            id: backButton
            objectName: "backButton"
            text: qsTr("Back")
            icon.source: "icons/chevron-left.svg"
            icon.color: Theme.accentForeground
            display: AbstractButton.TextBesideIcon
            onClicked: root.back()
        }
        Label {
            text: root.title
            font.bold: true
            font.pointSize: Theme.headlineSize
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
            Accessible.role: Accessible.Heading
            Layout.fillWidth: true
        }
        // Balances the back button so the title sits in the middle.
        Item {
            Layout.preferredWidth: backButton.implicitWidth
        }
    }
}
