# The time that every package gives its files, in seconds since 1970 (UTC),
# so that the same sources give the same bytes whenever and wherever they are
# built: SOURCE_DATE_EPOCH when it is set; else, in a git checkout, the time
# of the last commit; else the number in packaging/source_date_epoch, which
# `git archive` fills in with the commit's time for a source release (see
# .gitattributes); else the time of the top CMakeLists.txt.
# Included at configure time, by CPack and by build-time scripts.
function(schemakr_source_date_epoch source_dir out_var)
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  if(epoch STREQUAL "" AND EXISTS "${source_dir}/.git")
    find_program(SCHEMAKR_GIT git)
    if(SCHEMAKR_GIT)
      execute_process(COMMAND "${SCHEMAKR_GIT}" -C "${source_dir}" log -1 --format=%ct
                      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET
                      RESULT_VARIABLE failed)
      if(failed)
        set(epoch "")
      endif()
    endif()
  endif()
  if(epoch STREQUAL "" AND EXISTS "${source_dir}/packaging/source_date_epoch")
    file(STRINGS "${source_dir}/packaging/source_date_epoch" epoch LIMIT_COUNT 1)
    string(STRIP "${epoch}" epoch)
    if(NOT epoch MATCHES "^[0-9]+$")  # not filled in: a copy of the checkout
      set(epoch "")
    endif()
  endif()
  if(epoch STREQUAL "")
    file(TIMESTAMP "${source_dir}/CMakeLists.txt" epoch "%s" UTC)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "SOURCE_DATE_EPOCH is no number of seconds: ${epoch}")
  endif()
  set(${out_var} "${epoch}" PARENT_SCOPE)
endfunction()
