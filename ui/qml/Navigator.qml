// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Tessaly

// Opens the app's pages over the area list, from any page: an area's details (its series chart
// or its heat map), the comparison of areas, and the growth page. Back (the page's button, the
// Back key or Escape) returns to the page below, and the list takes the focus again on its row.
QtObject {
    id: root
    required property StackView stack
    // The list screen's controller: its age choice is every page's, its growth figures the growth
    // page's.
    required property AreaListController listController

    // The details of the area with `code`, listed or not; an unknown code opens a page that says so.
    function openDetails(code) {
        root.openArea(code, false)
    }
    // The details of the area with `code`, on the heat map of its rates by age band.
    function openHeatMap(code) {
        root.openArea(code, true)
    }
    // The list hands over the area it shows; the page reads any other from the store.
    function openArea(code: string, heatMap: bool) {
        if (code !== "") {
            root.push("AreaDetailsView.qml", {
                objectName: "areaDetailsView",
                areaCode: code,
                area: root.listController.areas.areaValue(code),
                showHeatMap: heatMap,
                ageOptions: Qt.binding(() => root.listController.ageOptions)
            })
        }
    }
    // The comparison of the areas with `codes`, in that order; nothing with no codes.
    function openComparison(codes) {
        if (codes.length > 0) {
            root.push("CompareView.qml", {
                objectName: "compareView",
                areaCodes: codes,
                ageOptions: Qt.binding(() => root.listController.ageOptions)
            })
        }
    }
    // The growth statistics of the listed areas.
    function openGrowth() {
        root.push("GrowthStatsView.qml", {
            objectName: "growthStatsView",
            heading: Qt.binding(() => root.listController.statsHeading),
            stats: Qt.binding(() => root.listController.growthStats)
        })
    }
    // The map's page chose an area: the list chooses its row too.
    signal mapAreaSelected(string areaCode)

    // The map as a page of its own, for windows too narrow to show it beside the list, with the
    // hexagon of `selectedAreaCode` (the list's chosen row) chosen.
    function openMap(selectedAreaCode: string) {
        const page = root.push("MapPage.qml", {
            objectName: "mapPage",
            listController: root.listController,
            selectedAreaCode: selectedAreaCode
        })
        if (page) {
            page.selectedAreaCodeChanged.connect(() => root.mapAreaSelected(page.selectedAreaCode))
            page.openRequested.connect(code => root.openDetails(code))
        }
    }
    // Back to the list from any depth.
    function showList() {
        if (root.stack.depth > 1)
            root.stack.pop(null)
    }
    // Back to the page below; nothing on the list itself.
    function back() {
        if (root.stack.depth > 1)
            root.stack.pop()
    }

    // A page is opened only from a settled stack: a second click or Enter during the move does not
    // open the page twice. Each page is made from its file the first time it opens, so that the
    // first frame of the list does not wait for the pages above it. Returns the page, or null.
    function push(file: string, properties: var): Item {
        if (root.stack.busy)
            return null
        const page = root.stack.push(file, properties)
        if (page)
            page.back.connect(root.back)
        else
            console.error("Could not open", file)
        return page
    }
}
