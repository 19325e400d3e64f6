# Packs the FreeDOS package at build time, so that the same sources give the
# same bytes: the files in the order given, each with the mode 644 and the
# time of the sources (source_date_epoch.cmake), the zip's DOS times written
# as UTC, whatever the build machine's time zone. `cmake -E tar` is given the
# time as SOURCE_DATE_EPOCH, not by --mtime: then every time of an entry is
# that one, also the access and change times of the zip's extended time
# field, which --mtime would take from the disk.
# cmake -DSOURCE_DIR=... -DPACKAGE_DIR=... -DFILES=A,B,... -DZIP=... -P pack_zip.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/../source_date_epoch.cmake")
schemakr_source_date_epoch("${SOURCE_DIR}" epoch)

string(REPLACE "," ";" files "${FILES}")
list(TRANSFORM files PREPEND "${PACKAGE_DIR}/" OUTPUT_VARIABLE paths)
file(CHMOD ${paths} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(REMOVE "${ZIP}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${epoch}" TZ=UTC
                        "${CMAKE_COMMAND}" -E tar cf "${ZIP}" --format=zip ${files}
                WORKING_DIRECTORY "${PACKAGE_DIR}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "packing ${ZIP} failed")
endif()
