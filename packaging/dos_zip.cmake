# The FreeDOS package SCHEMAKR.ZIP, made by the build: the program and its
# texts (CR LF line ends) under 8.3 names in the folders that FreeDOS's
# installer and package manager use.
set(package_dir ${CMAKE_CURRENT_BINARY_DIR}/package)
set(package_files APPINFO/SCHEMAKR.LSM BIN/SCHEMAKR.EXE DOC/SCHEMAKR/README.TXT DOC/SCHEMAKR/LICENSE.TXT)
foreach(doc packaging/dos/SCHEMAKR.LSM:APPINFO/SCHEMAKR.LSM packaging/dos/README.TXT:DOC/SCHEMAKR/README.TXT
            LICENSE:DOC/SCHEMAKR/LICENSE.TXT)
  string(REPLACE ":" ";" doc ${doc})
  list(GET doc 0 from)
  list(GET doc 1 to)
  get_filename_component(to_dir ${package_dir}/${to} DIRECTORY)
  add_custom_command(OUTPUT ${package_dir}/${to}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${to_dir}
    COMMAND ${CMAKE_COMMAND} -DFROM=${CMAKE_CURRENT_SOURCE_DIR}/${from} -DTO=${package_dir}/${to}
            -DVERSION=${PROJECT_VERSION} -P ${CMAKE_CURRENT_SOURCE_DIR}/platform/dos/dos_text.cmake
    DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${from} ${CMAKE_CURRENT_SOURCE_DIR}/platform/dos/dos_text.cmake)
endforeach()
add_custom_command(OUTPUT ${package_dir}/BIN/SCHEMAKR.EXE
  COMMAND ${CMAKE_COMMAND} -E make_directory ${package_dir}/BIN
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/SCHEMAKR.EXE ${package_dir}/BIN/SCHEMAKR.EXE
  DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/SCHEMAKR.EXE)
list(TRANSFORM package_files PREPEND ${package_dir}/ OUTPUT_VARIABLE package_paths)
list(JOIN package_files "," package_files_argument)
add_custom_command(OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/SCHEMAKR.ZIP
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR} -DPACKAGE_DIR=${package_dir}
          -DFILES=${package_files_argument} -DZIP=${CMAKE_CURRENT_BINARY_DIR}/SCHEMAKR.ZIP
          -P ${CMAKE_CURRENT_SOURCE_DIR}/packaging/dos/pack_zip.cmake
  DEPENDS ${package_paths} ${CMAKE_CURRENT_SOURCE_DIR}/packaging/dos/pack_zip.cmake
          ${CMAKE_CURRENT_SOURCE_DIR}/packaging/source_date_epoch.cmake
  COMMENT "Packing SCHEMAKR.ZIP")
add_custom_target(schemakr_dos ALL DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/SCHEMAKR.ZIP)
