# What `make install` and the Debian package put on a station, relative to
# the install prefix:
#   bin/pptb, bin/pptb-data
#   share/pptb/sans.jhf                     font 3 (the program looks here
#                                           when the lab has no copy)
#   share/pptb/example-settings/*.dat       the settings of a new lab
#   share/man/man1/pptb.1.gz, pptb-data.1.gz
#   share/applications/pptb.desktop, share/icons/hicolor/128x128/apps/pptb.png
#   share/doc/pptb/copyright                the licences (machine-readable)
#   share/doc/pptb/changelog.gz             packaging/changelog
#   share/doc/pptb/*.md, screens/*.png      the documentation of a station,
#                                           as in docs/, with its pictures
#   /etc/security/limits.d/pptb.conf        real-time priority for the group
#                                           pptb, with the prefix /usr only
#                                           (packaging/README.md)
# and pptb-bench with its programs (cmake/station_check.cmake).
# The data files are made at build time by the program and its tools.
include(GNUInstallDirs)

set(pptb_data_subdir ${CMAKE_INSTALL_DATADIR}/pptb)
# The installed places that the programs name, in a header of their own so
# that another prefix rebuilds only the files that include it.
configure_file(cmake/pptb_install_dirs.h.in ${version_include_dir}/pptb_install_dirs.h @ONLY)
target_include_directories(pptb_posix PRIVATE ${version_include_dir})
set(install_staging_dir ${CMAKE_BINARY_DIR}/install-files)

set(installed_programs pptb)
if(TARGET pptb-data)
    list(APPEND installed_programs pptb-data)
endif()
foreach(program IN LISTS installed_programs)
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    # Stripped as dh_strip strips the programs of a Debian package: the
    # symbols, and the compiler's .comment and .note sections that strip
    # alone keeps. The package (CPACK_STRIP_FILES) and `cmake --install
    # --strip` ask for it; a plain make install keeps the symbols.
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${program}>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endforeach()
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
target_link_libraries(pptb_icon PRIVATE pptb_system pptb_front pptb_lab pptb_base pptb_sim)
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

# The copyright file, machine-readable: the template packaging/copyright.in
# with the licence of the program and the fonts' notices of docs/fonts.md.
set(copyright_file ${install_staging_dir}/copyright)
set(copyright_sources ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/docs/fonts.md
    ${CMAKE_SOURCE_DIR}/packaging/copyright.in ${CMAKE_SOURCE_DIR}/cmake/copyright.cmake)
add_custom_command(OUTPUT ${copyright_file}
    COMMAND ${CMAKE_COMMAND} -DLICENSE=${CMAKE_SOURCE_DIR}/LICENSE -DFONTS=${CMAKE_SOURCE_DIR}/docs/fonts.md
            -DTEMPLATE=${CMAKE_SOURCE_DIR}/packaging/copyright.in
            -DOUTPUT=${copyright_file} -P ${CMAKE_SOURCE_DIR}/cmake/copyright.cmake
    DEPENDS ${copyright_sources}
    COMMENT "Writing the copyright file"
    VERBATIM)

# The changelog, compressed as Debian keeps it; its newest entry must be
# this version.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/changelog changelog_head LIMIT_COUNT 1)
if(NOT changelog_head MATCHES "^pptb \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/changelog begins with \"${changelog_head}\": "
        "give version ${PROJECT_VERSION} an entry at its top")
endif()
configure_file(packaging/changelog ${install_staging_dir}/changelog COPYONLY)
set(changelog_file ${install_staging_dir}/changelog.gz)
add_custom_command(OUTPUT ${changelog_file}
    COMMAND gzip -9 -n -k -f ${install_staging_dir}/changelog
    DEPENDS ${install_staging_dir}/changelog
    COMMENT "Compressing the changelog"
    VERBATIM)

# The documentation of a station, as it is in docs/: the guide, the data
# dictionary, the lab checklist, the timing and fidelity notes, the central
# database (push), and the screen pictures that they show (their links stay as they are).
set(station_docs guide.md formats.md lab.md timing.md fidelity.md database.md)
set(station_doc_files)
set(station_doc_pictures)
foreach(doc IN LISTS station_docs)
    set(doc_file ${CMAKE_SOURCE_DIR}/docs/${doc})
    list(APPEND station_doc_files ${doc_file})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${doc_file})
    file(READ ${doc_file} doc_text)
    string(REGEX MATCHALL "\\]\\(screens/[^)/]+\\.png\\)" links "${doc_text}")
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^\\]\\((.*)\\)$" "\\1" picture "${link}")
        list(APPEND station_doc_pictures ${CMAKE_SOURCE_DIR}/docs/${picture})
    endforeach()
endforeach()
list(REMOVE_DUPLICATES station_doc_pictures)

add_custom_target(pptb_install_files ALL
    DEPENDS ${example_settings_files} ${icon_file} ${manual_page_files} ${copyright_file} ${changelog_file})

# The limits of the group pptb (packaging/debian/): only where the prefix
# is /usr, the package's, whose maintainer scripts make the group.
install(CODE "
    if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
        file(INSTALL \"${CMAKE_SOURCE_DIR}/packaging/debian/pptb-limits.conf\"
            DESTINATION /etc/security/limits.d RENAME pptb.conf)
    endif()")
install(FILES ${example_settings_files} DESTINATION ${pptb_data_subdir}/example-settings)
install(FILES ${manual_page_files} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES packaging/pptb.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${icon_file} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${copyright_file} ${changelog_file} ${station_doc_files} DESTINATION ${CMAKE_INSTALL_DOCDIR})
if(station_doc_pictures)
    install(FILES ${station_doc_pictures} DESTINATION ${CMAKE_INSTALL_DOCDIR}/screens)
endif()
