// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// The rows of the area list with their pointer and key handling: a click or Enter opens a row,
// Ctrl+click, a click on the box or Space checks it, Page Up/Down, Home and End move through the
// list, and Up on the first row leaves it. In place of an empty list it says why.
ListView {
    id: list
    required property AreaListModel areas
    // Rows move to their new places with an animation while this is set. Clear it only once
    // rowsInPlace() holds, or after placeRows(): a move cut off leaves its rows where they were.
    property bool sortAnimating: false
    // The rate and growth columns, under the header's.
    property int rateColumnWidth: Theme.rateColumnWidth
    property int growthColumnWidth: Theme.growthColumnWidth
    // How long a row takes to reach its new place.
    property int moveDuration: Theme.sortAnimationDuration
    // What stands in place of an empty list; empty while the list has rows.
    property string emptyText: ""
    // The empty list offers the other ways on (import, the address, retry), enabled or not.
    property bool showEmptyActions: false
    property bool emptyActionsEnabled: true
    readonly property int scrollBarWidth: scrollBar.visible ? scrollBar.width : 0
    // Where a click checks a row rather than opens it: the check box and a little after.
    readonly property int checkColumnEnd: 10 + 16 + 4

    signal openRequested(string code)
    signal checkToggled(string code)
    // Up on the first row: the focus goes back to what is above the list.
    signal leftAtTop
    signal importRequested
    signal addressRequested
    signal retryRequested

    // The rows stand one under the other in the list's order, all the same height.
    function rowPlace(row: AreaRow): real {
        return list.originY + row.index * (row.height + list.spacing)
    }
    // Whether every row the list holds stands in its place, none of them still on its way.
    // Only the rows the list holds are looked at, not every index of the model: this runs on each
    // frame while a move ends.
    function rowsInPlace(): bool {
        const held = list.contentItem.children
        for (let i = 0; i < held.length; ++i) {
            const row = held[i] as AreaRow
            if (row && row.index >= 0 && Math.abs(row.y - rowPlace(row)) > 0.5)
                return false
        }
        return true
    }
    // Whether each row in view is shown by the item made for it. A move during which the view
    // scrolls after the chosen row can leave the list's record of which item shows which row off by
    // a few rows, and a hole where a row should be.
    function rowsConsistent(): bool {
        const first = Math.max(0, list.indexAt(0, list.contentY))
        for (let index = first; index < Math.min(list.count, first + Math.ceil(list.height / 20) + 2); ++index) {
            const row = list.itemAtIndex(index) as AreaRow
            if (row && row.index !== index)
                return false
        }
        return true
    }
    // Makes the rows again, keeping the chosen row and the place in the list.
    function rebuildRows() {
        const current = list.currentIndex
        const top = list.contentY
        list.model = null
        list.model = Qt.binding(() => list.areas)
        list.currentIndex = current
        list.contentY = top
    }
    // Puts every row the list holds in its place at once.
    function placeRows() {
        const held = list.contentItem.children
        for (let i = 0; i < held.length; ++i) {
            const row = held[i] as AreaRow
            if (row && row.index >= 0)
                row.y = rowPlace(row)
        }
    }

    function openCurrent() {
        if (currentIndex >= 0)
            list.openRequested(list.areas.codeAt(currentIndex))
    }

    clip: true
    focus: true
    // In the Tab order between the column headers and what follows the list.
    activeFocusOnTab: true
    currentIndex: -1
    keyNavigationEnabled: true
    highlightMoveDuration: 0
    // Rows are made as they come into view, not ahead of it: the list makes the rows of a buffer
    // between frames, and while an import re-runs the search those turns were among the UI
    // thread's longest. A row is cheap enough to make as it appears.
    cacheBuffer: 0
    boundsBehavior: Flickable.StopAtBounds
    spacing: 1
    model: list.areas
    Accessible.role: Accessible.List
    Accessible.name: qsTr("Areas")
    Accessible.description: qsTr("Up and Down move between areas, Space checks one for comparison, Enter opens it")

    // Coming in by Tab with no row chosen yet, the keyboard starts on the first row.
    onActiveFocusChanged: {
        if (activeFocus && currentIndex < 0 && count > 0)
            currentIndex = 0
    }

    // Under the rows and moving with them: the separators, which show through the one-pixel gaps
    // between rows, and the one pointer area for every row. Rows without items of their own for
    // these are much cheaper to create, and the list creates a screenful of them at once when its
    // areas first arrive.
    MouseArea {
        id: rowsMouse
        objectName: "rowsMouse"
        parent: list.contentItem
        y: list.originY
        width: list.width - list.scrollBarWidth
        height: list.contentHeight
        hoverEnabled: true
        z: -1

        readonly property int hoveredIndex: containsMouse ? list.indexAt(mouseX, mouseY + y) : -1

        // While rows move they spread apart; what shows between them is the rows' own
        // background, not a block of separator colour.
        Rectangle {
            objectName: "rowsBackground"
            anchors.fill: parent
            color: list.sortAnimating ? Theme.rowBackground : Theme.separator
        }
        // The separators start where the rows' check boxes do.
        Rectangle {
            width: 12
            height: parent.height
            color: Theme.rowBackground
        }

        onClicked: mouse => {
            const index = list.indexAt(mouse.x, mouse.y + y)
            if (index < 0)
                return
            list.currentIndex = index
            list.forceActiveFocus()
            // Ctrl+click and a click on the box check the row; other clicks open it.
            const code = list.areas.codeAt(index)
            if ((mouse.modifiers & Qt.ControlModifier) || mouse.x < list.checkColumnEnd)
                list.checkToggled(code)
            else
                list.openRequested(code)
        }
    }

    // The hovered row's name and code, or what the part of it under the pointer means.
    ToolTip {
        id: rowTip
        objectName: "rowToolTip"
        readonly property AreaRow row: rowsMouse.hoveredIndex >= 0 && !list.sortAnimating
                                       ? list.itemAtIndex(rowsMouse.hoveredIndex) as AreaRow : null
        parent: row ?? list
        y: row ? row.height + 2 : 0
        x: Math.max(0, Math.min(40, list.width - width))
        delay: 700
        visible: row !== null && text !== ""
        text: row ? row.toolTipAt(rowsMouse.mouseX) : ""
    }

    // In place of an empty list: what is happening, or what to do. An item over the list rather
    // than its footer, which Qt 6.4 drops when the rows run out.
    EmptyListState {
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.topMargin: 3 * Theme.margin
        anchors.leftMargin: 3 * Theme.margin
        anchors.rightMargin: 3 * Theme.margin
        visible: list.emptyText !== ""
        text: list.emptyText
        showActions: list.showEmptyActions
        actionsEnabled: list.emptyActionsEnabled
        onImportRequested: list.importRequested()
        onAddressRequested: list.addressRequested()
        onRetryRequested: list.retryRequested()
    }

    ScrollBar.vertical: ThemedScrollBar {
        id: scrollBar
        Accessible.name: qsTr("Scroll the areas")
        policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
    }

    delegate: AreaRow {
        width: ListView.view.width - list.scrollBarWidth
        rateColumnWidth: list.rateColumnWidth
        growthColumnWidth: list.growthColumnWidth
        hovered: rowsMouse.hoveredIndex === index
        onOpenRequested: {
            list.currentIndex = index
            list.forceActiveFocus()
            list.openRequested(areaId)
        }
        onCheckToggled: list.checkToggled(areaId)
    }

    Keys.onPressed: event => {
        const page = Math.max(1, Math.floor(height / 32) - 1)
        let target = -1
        if (event.key === Qt.Key_PageDown)
            target = Math.min(count - 1, Math.max(0, currentIndex) + page)
        else if (event.key === Qt.Key_PageUp)
            target = Math.max(0, currentIndex - page)
        else if (event.key === Qt.Key_Home)
            target = 0
        else if (event.key === Qt.Key_End)
            target = count - 1
        if (target >= 0 && count > 0) {
            currentIndex = target
            event.accepted = true
        }
    }
    Keys.onSpacePressed: {
        if (currentIndex >= 0)
            list.checkToggled(list.areas.codeAt(currentIndex))
    }
    Keys.onReturnPressed: openCurrent()
    Keys.onEnterPressed: openCurrent()
    Keys.onUpPressed: event => {
        if (currentIndex <= 0) {
            list.leftAtTop()
        } else {
            event.accepted = false
        }
    }

    // The rows are laid out as soon as they change, not in the polish of the frame that shows
    // them: that frame waits a few milliseconds for the window's update request anyway, and the
    // rows are ready by then. Laid out in the polish, they would also mark the scene changed after
    // the frame has taken it, and the software render loop then draws an empty frame that holds
    // the next one back.
    Timer {
        id: rowsLayout
        interval: 0
        onTriggered: {
            list.forceLayout()
            // Rows a move left on their way when it was called off.
            if (!list.sortAnimating && !list.rowsInPlace())
                list.placeRows()
        }
    }
    Connections {
        target: list.model
        function onRowsInserted() {
            rowsLayout.start()
        }
        function onRowsRemoved() {
            rowsLayout.start()
        }
        function onModelReset() {
            rowsLayout.start()
        }
        function onLayoutChanged() {
            rowsLayout.start()
        }
    }
    // The standard ease-in-out curve, so a row starts and ends its move gently.
    move: Transition {
        enabled: list.sortAnimating
        NumberAnimation {
            properties: "x,y"
            duration: list.moveDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }
    moveDisplaced: Transition {
        enabled: list.sortAnimating
        NumberAnimation {
            properties: "x,y"
            duration: list.moveDuration
            easing.type: Easing.BezierSpline
            easing.bezierCurve: [0.42, 0, 0.58, 1, 1, 1]
        }
    }
}
