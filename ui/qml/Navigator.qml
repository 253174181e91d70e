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
        if (code !== "")
            root.push(detailsPage, { areaCode: code, area: root.listController.areas.areaValue(code), showHeatMap: heatMap })
    }
    // The comparison of the areas with `codes`, in that order; nothing with no codes.
    function openComparison(codes) {
        if (codes.length > 0)
            root.push(comparePage, { areaCodes: codes })
    }
    // The growth statistics of the listed areas.
    function openGrowth() {
        root.push(growthPage, {})
    }
    // The map's page chose an area: the list chooses its row too.
    signal mapAreaSelected(string areaCode)

    // The map as a page of its own, for windows too narrow to show it beside the list, with the
    // hexagon of `selectedAreaCode` (the list's chosen row) chosen.
    function openMap(selectedAreaCode: string) {
        root.push(mapPage, { selectedAreaCode: selectedAreaCode })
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
    // open the page twice.
    function push(page: Component, properties: var) {
        if (!root.stack.busy)
            root.stack.push(page, properties)
    }

    readonly property Component growthPage: Component {
        GrowthStatsView {
            objectName: "growthStatsView"
            heading: root.listController.statsHeading
            stats: root.listController.growthStats
            onBack: root.back()
        }
    }
    readonly property Component comparePage: Component {
        CompareView {
            objectName: "compareView"
            ageOptions: root.listController.ageOptions
            onBack: root.back()
        }
    }
    readonly property Component mapPage: Component {
        MapPage {
            id: mapPageItem
            objectName: "mapPage"
            listController: root.listController
            onSelectedAreaCodeChanged: root.mapAreaSelected(mapPageItem.selectedAreaCode)
            onBack: root.back()
            onOpenRequested: code => root.openDetails(code)
        }
    }
    readonly property Component detailsPage: Component {
        AreaDetailsView {
            objectName: "areaDetailsView"
            ageOptions: root.listController.ageOptions
            onBack: root.back()
        }
    }
}
