# Run by CPack once the files are staged, before the package is made: lays
# them out as a Debian binary package wants them. The manual page, the
# changelog and documents over 4 KiB are compressed with gzip -9n (no name or
# time in the header, so the same sources give the same bytes); the licence
# goes into the copyright file in the Debian format, which replaces the
# separate LICENSE; the binary loses the compiler's .comment notes as well.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

# The package's dependencies are found by dpkg-shlibdeps, for the binaries
# that file(1) recognises: without dpkg-shlibdeps CPack would make a package
# that declares none, and without file it would fail naming no package.
find_program(dpkg_shlibdeps_program dpkg-shlibdeps)
if(NOT dpkg_shlibdeps_program)
  message(FATAL_ERROR "no dpkg-shlibdeps to find the dependencies: apt-get install dpkg-dev")
endif()
find_program(file_program file)
if(NOT file_program)
  message(FATAL_ERROR "no file(1) to find the binaries: apt-get install file")
endif()

set(from "${CPACK_SCHEMAKR_PACKAGING_DIR}")
set(prefix "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(docdir "${prefix}/${CPACK_SCHEMAKR_DOCDIR}")
set(man1dir "${prefix}/${CPACK_SCHEMAKR_MANDIR}/man1")

# The package has one version, the project's; the changelog's newest entry
# must name it.
file(STRINGS "${from}/changelog" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^schemakr \\(${CPACK_PACKAGE_VERSION}\\) ")
  message(FATAL_ERROR "packaging/changelog: the newest entry is not version ${CPACK_PACKAGE_VERSION}: ${newest}")
endif()

find_program(gzip_program gzip REQUIRED)
function(compress file)
  execute_process(COMMAND "${gzip_program}" -9nf "${file}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${file} failed")
  endif()
endfunction()

execute_process(COMMAND "${CPACK_SCHEMAKR_STRIP}" --remove-section=.comment --remove-section=.note
                        "${prefix}/${CPACK_SCHEMAKR_BINDIR}/schemakr" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "strip ${prefix}/${CPACK_SCHEMAKR_BINDIR}/schemakr failed")
endif()

compress("${man1dir}/schemakr.1")
file(REMOVE "${docdir}/LICENSE")
file(GLOB documents "${docdir}/*")
foreach(document IN LISTS documents)
  file(SIZE "${document}" size)
  if(size GREATER 4096)
    compress("${document}")
  endif()
endforeach()
file(COPY_FILE "${from}/changelog" "${docdir}/changelog")
compress("${docdir}/changelog")
file(COPY_FILE "${from}/copyright" "${docdir}/copyright")
file(GLOB_RECURSE staged "${prefix}/share/*")
file(CHMOD ${staged} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
