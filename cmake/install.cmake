# What `make install` and the Debian package put on a station, relative to
# the install prefix:
#   bin/pptb, bin/pptb-data
#   share/pptb/sans.jhf                     font 3 (the program looks here
#                                           when the lab has no copy)
#   share/pptb/example-settings/*.dat       the settings of a new lab
#   share/man/man1/pptb.1.gz, pptb-data.1.gz
#   share/applications/pptb.desktop, share/icons/hicolor/128x128/apps/pptb.png
#   share/doc/pptb/copyright                the licence and the font notices
# The data files are made at build time by the program and its tools.
include(GNUInstallDirs)

set(pptb_data_subdir ${CMAKE_INSTALL_DATADIR}/pptb)
target_compile_definitions(pptb_sdl PRIVATE PPTB_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/pptb")
set(install_staging_dir ${CMAKE_BINARY_DIR}/install-files)

install(TARGETS pptb RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET pptb-data)
    install(TARGETS pptb-data RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${sans_serif_font_source} DESTINATION ${pptb_data_subdir} RENAME ${sans_serif_font_name})

# The example settings, written by the program itself (pptb --new-lab).
set(example_settings_dir ${install_staging_dir}/example-settings)
set(example_settings_files)
foreach(name IN ITEMS colors.dat color.dat sounds.dat sound.dat speed.dat)
    list(APPEND example_settings_files ${example_settings_dir}/${name})
endforeach()
add_custom_command(OUTPUT ${example_settings_files}
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${example_settings_dir}
    COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0 $<TARGET_FILE:pptb> --new-lab ${example_settings_dir}
    DEPENDS pptb
    COMMENT "Writing the example settings with pptb --new-lab"
    VERBATIM)

# The icon, drawn on the simulated machine.
add_executable(pptb_icon tools/make_icon.cpp)
target_link_libraries(pptb_icon PRIVATE pptb_system pptb_front pptb_lab pptb_sim)
set(icon_file ${install_staging_dir}/pptb.png)
add_custom_command(OUTPUT ${icon_file}
    COMMAND pptb_icon ${icon_file}
    DEPENDS pptb_icon
    COMMENT "Drawing the icon"
    VERBATIM)

# Manual pages with the version, compressed as Debian keeps them.
set(manual_pages pptb)
if(TARGET pptb-data)
    list(APPEND manual_pages pptb-data)
endif()
set(manual_page_files)
foreach(page IN LISTS manual_pages)
    configure_file(packaging/${page}.1.in ${install_staging_dir}/${page}.1 @ONLY)
    add_custom_command(OUTPUT ${install_staging_dir}/${page}.1.gz
        COMMAND gzip -9 -n -k -f ${install_staging_dir}/${page}.1
        DEPENDS ${install_staging_dir}/${page}.1
        COMMENT "Compressing the manual page ${page}(1)"
        VERBATIM)
    list(APPEND manual_page_files ${install_staging_dir}/${page}.1.gz)
endforeach()

# The copyright file: the program's licence, then the fonts' notices of
# docs/fonts.md.
set(copyright_file ${install_staging_dir}/copyright)
add_custom_command(OUTPUT ${copyright_file}
    COMMAND ${CMAKE_COMMAND} -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE -DFONTS=${CMAKE_SOURCE_DIR}/docs/fonts.md
            -DOUTPUT=${copyright_file} -P ${CMAKE_SOURCE_DIR}/cmake/copyright.cmake
    DEPENDS ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/docs/fonts.md ${CMAKE_SOURCE_DIR}/cmake/copyright.cmake
    COMMENT "Writing the copyright file"
    VERBATIM)

add_custom_target(pptb_install_files ALL
    DEPENDS ${example_settings_files} ${icon_file} ${manual_page_files} ${copyright_file})

install(FILES ${example_settings_files} DESTINATION ${pptb_data_subdir}/example-settings)
install(FILES ${manual_page_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/pptb.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${icon_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${copyright_file} DESTINATION ${CMAKE_INSTALL_DOCDIR})
