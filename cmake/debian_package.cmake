# `make package` (cpack -G DEB in the build directory): a .deb of exactly what
# the install rules install, under /usr, its dependencies found by
# dpkg-shlibdeps from the libraries the program links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME nevrath)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the nevrath developers")
set(CPACK_PACKAGE_CONTACT "the nevrath developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "convert TLB art archives into PCX or PNG pictures")
set(CPACK_PACKAGE_DESCRIPTION "nevrath converts the imported-art archives of a host product (TLB files)
into PCX or PNG pictures, and packs edited pictures back into archives.
It runs in a terminal, with a paged picker of archives and a directory
dialog, or from scripts with names and patterns; it can also draw an
archive's pictures in the terminal or put them on one contact sheet.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
