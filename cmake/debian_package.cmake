# `make package` (cpack -G DEB in the build directory): a .deb of exactly what
# the install rules install, under /usr, its dependencies found by
# dpkg-shlibdeps from the libraries the program links, and the package of
# libchafa, which --show loads when it draws (dpkg-shlibdeps cannot see it).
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
find_library(NEVRATH_CHAFA_LIBRARY chafa HINTS ${CHAFA_LIBRARY_DIRS})
set(NEVRATH_CHAFA_PACKAGE libchafa0)
if(NEVRATH_CHAFA_LIBRARY)
  get_filename_component(chafa_runtime ${NEVRATH_CHAFA_LIBRARY} REALPATH)
  execute_process(COMMAND dpkg-query -S ${chafa_runtime} OUTPUT_VARIABLE chafa_owner ERROR_QUIET
                  OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(chafa_owner MATCHES "^([^:,]+)")
    set(NEVRATH_CHAFA_PACKAGE ${CMAKE_MATCH_1})
  endif()
endif()
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${NEVRATH_CHAFA_PACKAGE})
set(CPACK_STRIP_FILES ON)
include(CPack)
