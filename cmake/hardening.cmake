# The hardening of Debian's own packages (dpkg-buildflags of Debian 12 with
# hardening=+all), for the builds that a station runs: the release build,
# make install and the Debian package.
#   -D_FORTIFY_SOURCE=2        checked string and memory functions; needs
#                              optimisation, so only in the optimised
#                              configurations (Debug stays -O0 without it)
#   -fstack-protector-strong   a canary in every function with a local array
#                              or a local whose address is taken
#   -Wformat -Werror=format-security
#   -Wl,-z,relro -Wl,-z,now    the relocations read-only after start-up, every
#                              symbol bound at start-up
#   PIE                        the programs loaded at a random address
# The stripping (symbols, and the .comment and .note sections as dh_strip
# removes them) is a part of the install rules (cmake/install.cmake).
# Control-flow protection (-fcf-protection) is left out as Debian 12 leaves
# it out: its C library's start files carry no IBT/SHSTK marks, so no
# program linked with them has the marks (packaging/README.md).
#
# The sanitizer and fuzz builds are left without it: AddressSanitizer
# replaces the functions that FORTIFY checks, and those builds are for the
# tests only.
option(PPTB_HARDEN "Build with Debian's hardening flags (off in sanitizer and fuzz builds)" ON)

if(PPTB_HARDEN AND NOT PPTB_SANITIZE AND NOT PPTB_FUZZ)
    include(CheckPIESupported)
    check_pie_supported(OUTPUT_VARIABLE pie_output LANGUAGES CXX)
    if(NOT CMAKE_CXX_LINK_PIE_SUPPORTED)
        message(FATAL_ERROR "The compiler cannot link position-independent executables: ${pie_output}")
    endif()
    set(CMAKE_POSITION_INDEPENDENT_CODE ON)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
    add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
    add_link_options(-Wl,-z,relro -Wl,-z,now)
endif()
