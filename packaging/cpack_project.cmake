# Read by CPack before it makes a package (CPACK_PROJECT_CONFIG_FILE): when
# SOURCE_DATE_EPOCH is not set, it is set here, so that every file in the
# package has the time of the sources (see source_date_epoch.cmake).
include("${CMAKE_CURRENT_LIST_DIR}/source_date_epoch.cmake")
schemakr_source_date_epoch("${CPACK_SCHEMAKR_SOURCE_DIR}" epoch)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
# A zip holds its times in local time: written as UTC, they are the same
# bytes in every time zone.
set(ENV{TZ} "UTC")
