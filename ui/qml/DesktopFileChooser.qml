// SPDX-FileCopyrightText: 2026 The Tessaly developers
// SPDX-License-Identifier: GPL-3.0-or-later

pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Dialogs
import Tessaly

// The desktop's own file chooser behind an OpenFileDialog's "Browse…".
FileDialog {
    id: fileDialog
    required property OpenFileDialog chooser

    title: fileDialog.chooser.title
    fileMode: fileDialog.chooser.multiple ? FileDialog.OpenFiles : FileDialog.OpenFile
    currentFolder: fileDialog.chooser.folder
    acceptLabel: fileDialog.chooser.acceptLabel
    nameFilters: fileDialog.chooser.nameFilters
    onAccepted: fileDialog.chooser.desktopChose(fileDialog.chooser.multiple ? fileDialog.selectedFiles : [fileDialog.selectedFile])
}
