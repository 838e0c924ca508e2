# What `cmake --install` (and the Debian package) puts where: the program,
# its manual page, the completions of bash, zsh and fish where each shell
# looks for them, and the README. Nothing else is installed.
include(GNUInstallDirs)

install(TARGETS nevrath RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The manual page: one hand-written source, given the version, copyright and
# licence, and compressed as Debian keeps its pages (-n: no name or time in
# the header, so the same page gives the same bytes).
find_program(NEVRATH_GZIP gzip REQUIRED)
configure_file(${CMAKE_SOURCE_DIR}/man/nevrath.1.in ${CMAKE_BINARY_DIR}/nevrath.1 @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/nevrath.1.gz
                   COMMAND ${NEVRATH_GZIP} -9 -n -c ${CMAKE_BINARY_DIR}/nevrath.1 > ${CMAKE_BINARY_DIR}/nevrath.1.gz
                   DEPENDS ${CMAKE_BINARY_DIR}/nevrath.1
                   VERBATIM)
add_custom_target(nevrath_manual_page ALL DEPENDS ${CMAKE_BINARY_DIR}/nevrath.1.gz)
install(FILES ${CMAKE_BINARY_DIR}/nevrath.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# bash-completion and fish look under every data directory (XDG_DATA_DIRS).
install(FILES ${CMAKE_SOURCE_DIR}/completions/nevrath.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME nevrath)
install(FILES ${CMAKE_SOURCE_DIR}/completions/nevrath.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
# Debian's zsh reads the functions of packages from vendor-completions under
# /usr and those of a local install from site-functions under /usr/local; the
# prefix is only known when installing (cmake --install --prefix).
set(zsh_install [[
set(zsh_functions site-functions)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  set(zsh_functions vendor-completions)
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/@CMAKE_INSTALL_DATADIR@/zsh/${zsh_functions}" TYPE FILE
     FILES "@CMAKE_SOURCE_DIR@/completions/_nevrath")
]])
string(CONFIGURE "${zsh_install}" zsh_install @ONLY)
install(CODE "${zsh_install}")

install(FILES ${CMAKE_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
