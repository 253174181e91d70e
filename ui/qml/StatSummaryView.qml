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
        value: root.stats.count
    }
    Item { Layout.fillWidth: true }
    VStatView {
        objectName: "median"
        label: "Median"
        value: root.stats.median
    }
    Item { Layout.fillWidth: true }
    VStatView {
        objectName: "min"
        label: "Min"
        value: root.stats.min
    }
    Item { Layout.fillWidth: true }
    VStatView {
        objectName: "max"
        label: "Max"
        value: root.stats.max
    }
}
