# The Debian package: `make package` (or `cpack -G DEB` in a build directory)
# writes pptb_VERSION_ARCH.deb with the files of cmake/install.cmake under
# /usr. Its run-time dependencies come from dpkg-shlibdeps, so only the
# libraries the programs load are named (no -dev package, nothing of the
# tests).
#
# The Maintainer field is the cache variable PPTB_MAINTAINER, so that a lab
# that builds its own package names itself:
#   make package PPTB_MAINTAINER="Sports Lab <pptb@lab.example.org>"
# It must be "Name <address>" with a mail domain that has a dot.
set(pptb_default_maintainer "pptb maintainers <maintainers@pptb.example>")
set(PPTB_MAINTAINER "${pptb_default_maintainer}" CACHE STRING
    "Maintainer field of the Debian package: Name <user@domain>")
# Build directories made before kept the earlier default, which had no mail
# domain.
if(PPTB_MAINTAINER STREQUAL "pptb developers <pptb@localhost>")
    set_property(CACHE PPTB_MAINTAINER PROPERTY VALUE "${pptb_default_maintainer}")
endif()
if(NOT PPTB_MAINTAINER MATCHES "^[^<>@]*[^<>@ ] <[^<>@ ]+@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)+>$")
    message(FATAL_ERROR "PPTB_MAINTAINER \"${PPTB_MAINTAINER}\" is not \"Name <user@domain>\" "
        "with a mail domain such as lab.example.org")
endif()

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
# The fonts that pptb-data's report pages name.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core")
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
# Real-time priority for the group pptb, as Debian's real-time audio
# packages give it (packaging/debian/): the maintainer scripts make the
# system group, a debconf question (yes by default) says whether the
# conffile /etc/security/limits.d/pptb.conf is in force or moved aside to
# pptb.conf.disabled. The programs get no file capabilities.
set(debian_control_dir ${CMAKE_SOURCE_DIR}/packaging/debian)
file(WRITE ${CMAKE_BINARY_DIR}/debian-control/conffiles "/etc/security/limits.d/pptb.conf\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${CMAKE_BINARY_DIR}/debian-control/conffiles
    ${debian_control_dir}/templates ${debian_control_dir}/config
    ${debian_control_dir}/postinst ${debian_control_dir}/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# adduser and debconf for the maintainer scripts; the
# libraries come from dpkg-shlibdeps. pptb-bench runs the windowed parts on
# Xvfb where the station has no display, and the sound parts on a
# PulseAudio server of their own.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, debconf (>= 0.5) | debconf-2.0")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "pulseaudio, xvfb")
include(CPack)
