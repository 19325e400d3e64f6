# The Windows build's tests under Wine: the session that CTest sets up before
# the tests, its end after them, and the end-to-end run of schemakr.exe.
set(SCHEMAKR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wineprefix)
# Debian's Wine 8 starts a 64-bit program without a preloader to keep Wine's
# fixed addresses free: with the address space laid out at random, about one
# start in a few thousand finds the address of the shared user data taken
# ("failed to map the shared user data"), and the program, or the one cmd was
# to start, never runs. Where the system lets a process keep a fixed layout,
# every test that runs a Windows program starts with one (setarch -R), and
# every program it starts keeps it.
find_program(SCHEMAKR_SETARCH setarch)
set(fixed_layout)
if(SCHEMAKR_SETARCH)
  execute_process(COMMAND ${SCHEMAKR_SETARCH} -R true RESULT_VARIABLE fixed_layout_status OUTPUT_QUIET ERROR_QUIET)
  if(fixed_layout_status EQUAL 0)
    set(fixed_layout ${SCHEMAKR_SETARCH} -R)
  endif()
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${fixed_layout} ${CMAKE_CROSSCOMPILING_EMULATOR})
# The longest the Linux build below may take, the one test that runs no
# Windows program: the session's server outlasts it by a minute, so that the
# run never goes on without the session (see session.cmake.in).
set(linux_reference_timeout 600)
math(EXPR SCHEMAKR_WINE_PERSISTENCE "${linux_reference_timeout} + 60")
find_program(SCHEMAKR_WINESERVER NAMES wineserver PATHS /usr/lib/wine REQUIRED)
configure_file(${CMAKE_CURRENT_LIST_DIR}/session.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/wine_session.cmake @ONLY)
# Before the include files of gtest_discover_tests, which run the programs.
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_CURRENT_BINARY_DIR}/wine_session.cmake)

add_test(NAME Wine.StopServices COMMAND ${SCHEMAKR_WINESERVER} -k)
set_tests_properties(Wine.StopServices PROPERTIES FIXTURES_CLEANUP wine)

# The real schemakr.exe, started by cmd from batch files and compared with
# the Linux build, which the fixture linux_reference builds first, in a
# folder of this build tree's own.
set(SCHEMAKR_LINUX_PROGRAM ${CMAKE_BINARY_DIR}/linux-reference/schemakr
    CACHE FILEPATH "The Linux build of schemakr whose modules the Windows build must match")
add_test(NAME LinuxReference.Build
         COMMAND bash ${PROJECT_SOURCE_DIR}/tests/linux_reference.sh ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR}
                 ${CMAKE_BINARY_DIR}/linux-reference ${SCHEMAKR_LINUX_PROGRAM})
set_tests_properties(LinuxReference.Build PROPERTIES FIXTURES_SETUP linux_reference
                     TIMEOUT ${linux_reference_timeout})
add_test(NAME WineEndToEnd.CommandLinesAndWildcards
         COMMAND ${fixed_layout} bash ${CMAKE_CURRENT_LIST_DIR}/e2e_wine.sh $<TARGET_FILE:schemakr> ${SCHEMAKR_LINUX_PROGRAM}
                 ${PROJECT_SOURCE_DIR}/examples ${PROJECT_VERSION})
set_tests_properties(WineEndToEnd.CommandLinesAndWildcards PROPERTIES
                     FIXTURES_REQUIRED "wine;linux_reference" SKIP_RETURN_CODE 77 TIMEOUT 300)

# The same program on a console (Wine on a pseudo-terminal): single keys,
# and keys that the terminal cannot type put into the console's input.
add_executable(console_input support/console_input.cc)
target_link_options(console_input PRIVATE -municode)
add_test(NAME WineEndToEnd.ConsoleKeys
         COMMAND ${fixed_layout} bash ${CMAKE_CURRENT_LIST_DIR}/e2e_wine_console.sh $<TARGET_FILE:schemakr> ${PROJECT_SOURCE_DIR}/examples
                 $<TARGET_FILE:console_input>)
set_tests_properties(WineEndToEnd.ConsoleKeys PROPERTIES FIXTURES_REQUIRED wine SKIP_RETURN_CODE 77 TIMEOUT 300)

# What schemakr.exe says it is (its version information and manifest), read
# back by a small program through the calls Windows itself uses.
add_executable(version_info support/version_info.cc)
target_link_options(version_info PRIVATE -municode)
target_link_libraries(version_info PRIVATE version)
add_test(NAME WineResources.VersionAndManifest
         COMMAND ${fixed_layout} bash ${CMAKE_CURRENT_LIST_DIR}/resources.sh $<TARGET_FILE:version_info> $<TARGET_FILE:schemakr>
                 ${PROJECT_VERSION} "${schemakr_copyright}" ${schemakr_manifest})
set_tests_properties(WineResources.VersionAndManifest PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 120)
