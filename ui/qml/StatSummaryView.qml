import QtQuick
import QtQuick.Layouts
import Tessaly

// Count, median, minimum and maximum of a statistics record, in one row.
RowLayout {
    id: root
    property statsTexts stats

    spacing: Theme.spacing

    VStatView {
        objectName: "count"
        label: "Count"
        Layout.fillWidth: false
        value: root.stats.count
    }
    Item { Layout.fillWidth: true }
    VStatView {
        objectName: "median"
        label: "Median"
        Layout.fillWidth: false
        value: root.stats.median
    }
    Item { Layout.fillWidth: true }
    VStatView {
        objectName: "min"
        label: "Min"
        Layout.fillWidth: false
        value: root.stats.min
    }
    Item { Layout.fillWidth: true }
    VStatView {
        objectName: "max"
        label: "Max"
        Layout.fillWidth: false
        value: root.stats.max
    }
}
