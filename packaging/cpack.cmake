# The Debian package, made by `cpack -G DEB` in any build folder. The package
# holds what `cmake --install` puts under /usr, laid out as Debian wants it by
# debian_layout.cmake once CPack has staged the files.
set(CPACK_GENERATOR DEB)  # plain `cpack` makes the Debian package
set(CPACK_PACKAGE_NAME schemakr)
set(CPACK_PACKAGE_VENDOR "The SCHEMAKR project")
# The project has no mail address; .invalid says so plainly and can never
# reach a stranger (a reserved top-level domain).
set(CPACK_PACKAGE_CONTACT "The SCHEMAKR project <schemakr@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "write Clipper code that re-creates dBASE III tables")
set(CPACK_PACKAGE_DESCRIPTION
"SCHEMAKR reads the header and the field descriptors of dBASE III tables
(.dbf) and writes one Clipper program module (.prg). Compiled into a
Clipper program, the module creates every table whose file is missing,
with the same fields, through a structure-extended table.

The program asks for the output file name and whether to show the module
on the screen; it can be scripted through a pipe. Wildcards are expanded
as on DOS.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The C and C++ runtime stay shared libraries, as Debian wants, so their
# security updates reach the program; dpkg-shlibdeps names the packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
# For debian_layout.cmake, which runs inside CPack.
set(CPACK_SCHEMAKR_PACKAGING_DIR "${CMAKE_CURRENT_LIST_DIR}")
set(CPACK_SCHEMAKR_BINDIR "${CMAKE_INSTALL_BINDIR}")
set(CPACK_SCHEMAKR_STRIP "${CMAKE_STRIP}")
set(CPACK_SCHEMAKR_DOCDIR "${CMAKE_INSTALL_DOCDIR}")
set(CPACK_SCHEMAKR_MANDIR "${CMAKE_INSTALL_MANDIR}")
set(CPACK_PRE_BUILD_SCRIPTS "${CMAKE_CURRENT_LIST_DIR}/debian_layout.cmake")
# The files' times from the sources (source_date_epoch.cmake).
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_LIST_DIR}/cpack_project.cmake")
set(CPACK_SCHEMAKR_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
include(CPack)
