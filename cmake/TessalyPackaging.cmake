# SPDX-FileCopyrightText: 2026 The Tessaly developers
# SPDX-License-Identifier: GPL-3.0-or-later

# `cpack -G DEB` in the build folder: a Debian package of what `cmake --install` installs.
set(CPACK_PACKAGE_NAME tessaly)
set(CPACK_PACKAGE_VENDOR "Tessaly")
set(CPACK_PACKAGE_CONTACT "${TESSALY_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TESSALY_PACKAGE_MAINTAINER}")
# The Debian revision of the package; packaging/changelog.Debian has an entry for every one.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${PROJECT_HOMEPAGE_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Follow COVID-19 case rates in England by area and age band")
set(CPACK_PACKAGE_DESCRIPTION
    "Tessaly downloads daily COVID-19 case counts for England by local authority\n"
    "area and five-year age band, keeps them in a local store and shows each\n"
    "area's weekly case rate, its growth, statistics over all areas and each\n"
    "area's daily series. tessaly-export writes the same figures as CSV;\n"
    "tessaly-import imports saved downloads of case data and a population file.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# Library dependencies come from the binaries themselves. What is loaded at run time by name is
# invisible to that: libcurl (loaded when the first transfer starts), the QML modules the screens
# import (and those they import in turn), the platform plugins that open a window, and the SVG
# image plugin for the icons.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-shapes, qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, \
qml6-module-qtqml-models, qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel, \
qt6-qpa-plugins, libqt6svg6, libcurl4 (>= 7.85)")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-dejavu-core")
include(CPack)
