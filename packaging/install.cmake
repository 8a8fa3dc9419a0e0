# Install layout (Debian style) and the .deb. The binary finds its resources at
# ../share/bonecrash, so an installed or unpacked tree runs where it lies.
include(GNUInstallDirs)
set(share_dir ${CMAKE_INSTALL_DATADIR}/bonecrash)
set(packaging_dir ${PROJECT_SOURCE_DIR}/packaging)
set(configured_dir ${CMAKE_BINARY_DIR}/packaging)

configure_file(${packaging_dir}/bonecrash.metainfo.xml ${configured_dir}/bonecrash.metainfo.xml @ONLY)
configure_file(${packaging_dir}/bonecrash.6 ${configured_dir}/bonecrash.6 @ONLY)
configure_file(${packaging_dir}/changelog ${configured_dir}/changelog @ONLY)
# Debian wants the changelog and the man page compressed, without a time stamp inside.
find_program(GZIP_PROGRAM gzip REQUIRED)
foreach(plain changelog bonecrash.6)
  add_custom_command(
    OUTPUT ${configured_dir}/${plain}.gz
    COMMAND ${GZIP_PROGRAM} -9nkf ${configured_dir}/${plain}
    DEPENDS ${configured_dir}/${plain}
    VERBATIM)
endforeach()
add_custom_target(packaging_files ALL DEPENDS ${configured_dir}/changelog.gz ${configured_dir}/bonecrash.6.gz)

# Debian puts games in /usr/games; ../share/bonecrash is the same from either folder.
install(TARGETS bonecrash RUNTIME DESTINATION games)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${share_dir})
install(DIRECTORY ${BONECRASH_GENERATED_DIR}/ DESTINATION ${share_dir})
install(FILES ${packaging_dir}/bonecrash.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${configured_dir}/bonecrash.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${configured_dir}/bonecrash.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging_dir}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${configured_dir}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(BONECRASH_ICON_DIR)
  foreach(size 64 128 256 512)
    install(FILES ${BONECRASH_ICON_DIR}/${size}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME bonecrash.png)
  endforeach()
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bonecrash)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Bonecrash developers")
set(CPACK_PACKAGE_CONTACT "The Bonecrash developers <bonecrash@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-view physics crash game")
set(CPACK_PACKAGE_DESCRIPTION "Launch a stick figure on a vehicle down a map and score the damage:
broken bones, flips and flight time pay coins that buy more vehicles, riders,
maps and hazards. Played with the mouse, the keyboard or a gamepad.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)  # bonecrash_VERSION_ARCH.deb
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: the font, and the libraries opened on
# first call (cmake/lazy_link.cmake), named by the packages that hold them here.
set(bonecrash_run_time_packages fonts-dejavu-core)
get_property(lazy_files GLOBAL PROPERTY BONECRASH_LAZY_LIBRARY_FILES)
find_program(BONECRASH_DPKG_QUERY dpkg-query)
foreach(file IN LISTS lazy_files)
  if(NOT BONECRASH_DPKG_QUERY)
    break()
  endif()
  execute_process(COMMAND ${BONECRASH_DPKG_QUERY} -S ${file} OUTPUT_VARIABLE owner RESULT_VARIABLE rc ERROR_QUIET)
  if(rc EQUAL 0 AND owner MATCHES "^([^:,]+)")
    list(APPEND bonecrash_run_time_packages ${CMAKE_MATCH_1})
  else()
    message(WARNING "packaging: no Debian package holds ${file}; the package will not depend on it")
  endif()
endforeach()
list(REMOVE_DUPLICATES bonecrash_run_time_packages)
list(JOIN bonecrash_run_time_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR})
include(CPack)
