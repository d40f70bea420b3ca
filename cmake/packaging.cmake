# The Debian package, made by cpack in the build directory (tools/package.sh runs it):
# varnholt-vek_<version>_<arch>.deb in <build>/package. Its version is the project's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varnholt-vek)
set(CPACK_PACKAGE_VENDOR Varnholt)
set(CPACK_PACKAGE_CONTACT "Varnholt <dev@varnholt.test>")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VEK_HOMEPAGE_URL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "API contract editor for the varnholt_bff backend")
# Lines of the control file's long description (cpack indents them).
set(CPACK_PACKAGE_DESCRIPTION
    "Varnholt Vek keeps several workspaces, each a saved varnholt_bff connection\n\
whose access key lives in the system keyring, lets you browse and edit API\n\
contracts per project or common to all projects, and runs synchronisation\n\
targets that turn a service's GraphQL schema into contracts.")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the executable links, with their versions, from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What no link shows. Qt finds these at run time: the window system plugin, the QML modules
# behind the imports of our QML and of the Material style (QML runs them from disk), and the fonts
# the theme names (the icon font is built in).
set(VEK_RUNTIME_PACKAGES
    qt6-qpa-plugins
    qml6-module-qtqml qml6-module-qtqml-workerscript
    qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-layouts
    qml6-module-qtquick-templates qml6-module-qtquick-controls qml6-module-qtquick-dialogs
    qml6-module-qt-labs-folderlistmodel
    fonts-roboto-unhinted fonts-noto-color-emoji)
list(JOIN VEK_RUNTIME_PACKAGES ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# The keys and sessions live in the Secret Service: the client side (libsecret) is linked, the
# service itself is the desktop's; a desktop without one gets GNOME's.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")
# Without Qt's Wayland plugin the app runs through XWayland.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland")

include(CPack)
