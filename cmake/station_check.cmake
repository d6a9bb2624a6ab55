# pptb-bench, the timing check of a station, as make install and the Debian
# package put it on a station:
#   bin/pptb-bench                       bench/pptb_bench.sh
#   libexec/pptb/bench_*                     the programs of its parts
#   libexec/pptb/with-xvfb, with-pulse,      tools/with_xvfb.sh, with_pulse.sh,
#     with-pipewire                          with_pipewire.sh:
#                                        a virtual X server where the
#                                        station has no display, and the
#                                        private sound server of the sound
#                                        parts
#   share/man/man1/pptb-bench.1.gz
# The programs are those its table of parts names for a station, so that a
# part is one line of that table.
set(station_check_script ${CMAKE_SOURCE_DIR}/bench/pptb_bench.sh)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${station_check_script})
file(READ ${station_check_script} station_check_text)
string(REGEX MATCH "parts_table='[^']*'" station_check_parts "${station_check_text}")
# The parts of a station (q and f), not those of make bench alone (b).
string(REGEX MATCHALL "\n[a-z0-9_]+ +[qf] [^\n]*" station_check_parts "${station_check_parts}")
string(REGEX MATCHALL "bench_[a-z_]+" station_check_programs "${station_check_parts}")
list(REMOVE_DUPLICATES station_check_programs)
if(NOT station_check_programs)
    message(FATAL_ERROR "bench/pptb_bench.sh: no program found in its parts_table")
endif()

set(station_check_dir ${CMAKE_INSTALL_LIBEXECDIR}/pptb)
foreach(program IN LISTS station_check_programs)
    if(NOT TARGET ${program})
        message(FATAL_ERROR "bench/pptb_bench.sh runs ${program}, which bench/CMakeLists.txt does not build")
    endif()
    install(TARGETS ${program} RUNTIME DESTINATION ${station_check_dir})
    # Stripped as the programs are (cmake/install.cmake).
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
                    --strip-unneeded \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${station_check_dir}/$<TARGET_FILE_NAME:${program}>\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()")
endforeach()
install(PROGRAMS ${station_check_script} DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME pptb-bench)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/with_xvfb.sh DESTINATION ${station_check_dir} RENAME with-xvfb)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/with_pulse.sh DESTINATION ${station_check_dir} RENAME with-pulse)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/tools/with_pipewire.sh DESTINATION ${station_check_dir} RENAME with-pipewire)

configure_file(packaging/pptb-bench.1.in ${install_staging_dir}/pptb-bench.1 @ONLY)
add_custom_command(OUTPUT ${install_staging_dir}/pptb-bench.1.gz
    COMMAND gzip -9 -n -k -f ${install_staging_dir}/pptb-bench.1
    DEPENDS ${install_staging_dir}/pptb-bench.1
    COMMENT "Compressing the manual page pptb-bench(1)"
    VERBATIM)
add_custom_target(pptb_bench_manual_page ALL DEPENDS ${install_staging_dir}/pptb-bench.1.gz)
install(FILES ${install_staging_dir}/pptb-bench.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# pptb-bench around stand-ins of its programs: verdicts, progress, limits.
if(PPTB_TESTS)
    add_test(NAME bench_driver
        COMMAND ${CMAKE_SOURCE_DIR}/tests/package/test_bench_driver.sh ${CMAKE_SOURCE_DIR}
                ${CMAKE_BINARY_DIR}/bench-driver-test)
    set_tests_properties(bench_driver PROPERTIES TIMEOUT 120)
endif()
