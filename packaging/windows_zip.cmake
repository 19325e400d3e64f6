# The Windows package: `cpack -G ZIP` in the build folder gives
# schemakr-VERSION-win64.zip with the program, the README, the page on
# Windows where the README's link finds it, and the licence.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS  # whatever the umask
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(TARGETS schemakr RUNTIME DESTINATION .)
install(FILES README.md LICENSE DESTINATION .)
install(FILES doc/windows.md DESTINATION doc)
set(CPACK_PACKAGE_NAME schemakr)
set(CPACK_PACKAGE_VENDOR "the SCHEMAKR project")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Clipper code that re-creates dBASE III tables")
set(CPACK_PACKAGE_FILE_NAME "schemakr-${PROJECT_VERSION}-win64")
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)  # the debug information stays in the build folder
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
# The files' times from the sources (packaging/source_date_epoch.cmake).
set(CPACK_PROJECT_CONFIG_FILE "${PROJECT_SOURCE_DIR}/packaging/cpack_project.cmake")
set(CPACK_SCHEMAKR_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
include(CPack)
