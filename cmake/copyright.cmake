# Writes the copyright file of an installed pptb in Debian's machine-readable
# format (packaging/copyright.in), with each licence text taken from where
# it is kept: LICENSE for the program, and the notices quoted (indented) in
# the section "Licences and acknowledgements" of docs/fonts.md for the fonts.
#   cmake -DLICENSE=... -DFONTS=docs/fonts.md -DTEMPLATE=packaging/copyright.in
#         -DOUTPUT=... -P copyright.cmake

# The lines of TEXT as a field's continuation: each line indented by one
# space, an empty line as " .", tabs as spaces (the format has no tabs).
function(continuation_lines text out)
    string(REPLACE "\t" "    " text "${text}")
    string(REGEX REPLACE "[ ]+\n" "\n" text "${text}")
    string(REGEX REPLACE "^\n+" "" text "${text}")
    string(REGEX REPLACE "\n+$" "" text "${text}")
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text "${text}")
    set(${out} " ${text}" PARENT_SCOPE)
endfunction()

# The indented blocks of the markdown TEXT, the indentation taken off, in
# order, as a list of texts.
function(quoted_blocks text out)
    string(REPLACE ";" "<semicolon>" text "${text}")
    string(REPLACE "\n" ";" lines "${text}")
    set(blocks)
    set(block "")
    set(blank "")
    foreach(line IN LISTS lines)
        if(line MATCHES "^    (.*)$")
            if(NOT block STREQUAL "")
                string(APPEND block "${blank}")
            endif()
            string(APPEND block "${CMAKE_MATCH_1}\n")
            set(blank "")
        elseif(line MATCHES "^[ \t]*$" AND NOT block STREQUAL "")
            string(APPEND blank "\n")
        elseif(NOT block STREQUAL "")
            list(APPEND blocks "${block}")
            set(block "")
            set(blank "")
        endif()
    endforeach()
    if(NOT block STREQUAL "")
        list(APPEND blocks "${block}")
    endif()
    set(${out} "${blocks}" PARENT_SCOPE)
endfunction()

function(restore_semicolons text out)
    string(REPLACE "<semicolon>" ";" text "${text}")
    set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The section of docs/fonts.md that begins with the heading HEADING and runs
# to the next heading of the same or a higher level.
function(fonts_section text heading out)
    string(FIND "${text}" "\n${heading}\n" start)
    if(start LESS 0)
        message(FATAL_ERROR "${FONTS} has no heading \"${heading}\"")
    endif()
    string(SUBSTRING "${text}" ${start} -1 rest)
    string(LENGTH "${heading}\n" skip)
    math(EXPR skip "${skip} + 1")
    string(SUBSTRING "${rest}" ${skip} -1 rest)
    string(FIND "${rest}" "\n#" end)
    string(SUBSTRING "${rest}" 0 ${end} body)
    set(${out} "${body}" PARENT_SCOPE)
endfunction()

# The program: LICENSE without its title; its copyright line goes into the
# Copyright field.
file(READ ${LICENSE} licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n")
    message(FATAL_ERROR "${LICENSE} has no line \"Copyright (c) ...\"")
endif()
set(program_copyright "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^[^\n]*\n[\n]*Copyright \\(c\\) [^\n]+\n" "" licence "${licence}")
continuation_lines("${licence}" program_licence)

# The fonts: the quoted notices of docs/fonts.md.
file(READ ${FONTS} fonts)
fonts_section("${fonts}" "### Hershey fonts (fonts 1, 2 and 3)" hershey)
quoted_blocks("${hershey}" hershey_blocks)
list(LENGTH hershey_blocks count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "${FONTS}: the Hershey fonts' section quotes ${count} notices, not 1")
endif()
restore_semicolons("${hershey_blocks}" hershey_notice)
continuation_lines("${hershey_notice}" hershey_notice)

fonts_section("${fonts}" "### Console fonts (font 0)" console)
quoted_blocks("${console}" console_blocks)
list(LENGTH console_blocks count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "${FONTS}: the console fonts' section quotes ${count} notices, not 2")
endif()
list(GET console_blocks 0 console_notice)
list(GET console_blocks 1 vga_notice)
restore_semicolons("${console_notice}" console_notice)
restore_semicolons("${vga_notice}" vga_notice)
continuation_lines("${console_notice}" console_notice)
continuation_lines("${vga_notice}" vga_notice)

file(READ ${TEMPLATE} template)
string(CONFIGURE "${template}" copyright @ONLY)
file(WRITE ${OUTPUT} "${copyright}")
