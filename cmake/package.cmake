# The Debian package: `make package` (or `cpack -G DEB` in a build directory)
# writes pptb_VERSION_ARCH.deb with the files of cmake/install.cmake under
# /usr. Its run-time dependencies come from dpkg-shlibdeps, so only the
# libraries the programs load are named (no -dev package, nothing of the
# tests).
set(PPTB_MAINTAINER "pptb developers <pptb@localhost>" CACHE STRING
    "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pptb)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PPTB_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "perceptual and psychomotor test battery")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A full-screen test battery for a psychology or sports lab. An operator
registers a person, who then takes five computerised tests answered with
the left and right SHIFT keys: discrimination of colour shades, of the speed
of a growing square and of the pitch of a tone, and the reaction time of
both hands to a colour and to a tone. Each visit is stored in a register in
the lab directory, shown as a results table and exported as
comma-separated text; the stimulus settings are edited on screen.

Tones play through the default audio device; a trigger for outside
recording equipment goes to the data lines of the first printer port.
`pptb --new-lab DIR` makes a lab directory with example settings.")
include(CPack)
