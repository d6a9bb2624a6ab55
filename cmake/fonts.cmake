# Fonts built into the program at build time from Debian's font packages
# (console-setup-linux and hershey-fonts-data, installed by tools/setup.sh).
# Sets font_sources (generated C++ files), font_include_dir, and
# sans_serif_font_source / sans_serif_font_name (the file of font 3 that is
# shipped beside the program).
#
# Two small generators, built for the host, turn the font files into C++:
#   bitmap_font   console fonts (.psf) -> font 0, code page 437 as 8x8 bitmaps
#   stroked_font  Hershey fonts (.jhf) -> fonts 1 (Triplex) and 2 (Small)
set(font_include_dir ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${font_include_dir})

set(console_font_dir /usr/share/consolefonts)
set(hershey_font_dir /usr/share/hershey-fonts)
# The main 8x8 font first, then fonts that fill glyphs it lacks.
set(console_fonts Uni2-VGA8 Uni1-VGA8 Lat15-VGA8)
set(triplex_font_source ${hershey_font_dir}/rowmant.jhf)
set(small_font_source ${hershey_font_dir}/rowmans.jhf)
set(sans_serif_font_source ${hershey_font_dir}/futural.jhf)
set(sans_serif_font_name sans.jhf)

foreach(font_file IN ITEMS ${triplex_font_source} ${small_font_source} ${sans_serif_font_source})
    if(NOT EXISTS ${font_file})
        message(FATAL_ERROR "${font_file} not found: run tools/setup.sh (package hershey-fonts-data)")
    endif()
endforeach()

add_executable(bitmap_font tools/font_gen/bitmap_font.cpp src/base/cp437.cpp)
target_include_directories(bitmap_font PRIVATE src)
add_executable(stroked_font tools/font_gen/stroked_font.cpp src/platform/hershey.cpp)
target_include_directories(stroked_font PRIVATE src)

set(console_font_files)
foreach(name IN LISTS console_fonts)
    set(packed ${console_font_dir}/${name}.psf.gz)
    if(NOT EXISTS ${packed})
        message(FATAL_ERROR "${packed} not found: run tools/setup.sh (package console-setup-linux)")
    endif()
    set(unpacked ${font_include_dir}/${name}.psf)
    add_custom_command(OUTPUT ${unpacked}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${packed} -DOUTPUT=${unpacked}
                -P ${CMAKE_CURRENT_LIST_DIR}/gunzip.cmake
        DEPENDS ${packed} ${CMAKE_CURRENT_LIST_DIR}/gunzip.cmake
        COMMENT "Decompressing console font ${name}"
        VERBATIM)
    list(APPEND console_font_files ${unpacked})
endforeach()

add_custom_command(OUTPUT ${font_include_dir}/font0_bitmaps.cpp
    COMMAND bitmap_font ${font_include_dir}/font0_bitmaps.cpp ${console_font_files}
    DEPENDS bitmap_font ${console_font_files}
    COMMENT "Generating font 0 from the console fonts"
    VERBATIM)
add_custom_command(OUTPUT ${font_include_dir}/font1_triplex.cpp
    COMMAND stroked_font ${font_include_dir}/font1_triplex.cpp triplex_font_data ${triplex_font_source}
    DEPENDS stroked_font ${triplex_font_source}
    COMMENT "Generating font 1 (Triplex) from rowmant.jhf"
    VERBATIM)
add_custom_command(OUTPUT ${font_include_dir}/font2_small.cpp
    COMMAND stroked_font ${font_include_dir}/font2_small.cpp small_font_data ${small_font_source}
    DEPENDS stroked_font ${small_font_source}
    COMMENT "Generating font 2 (Small) from rowmans.jhf"
    VERBATIM)

set(font_sources
    ${font_include_dir}/font0_bitmaps.cpp
    ${font_include_dir}/font1_triplex.cpp
    ${font_include_dir}/font2_small.cpp)
