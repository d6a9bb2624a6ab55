# Writes the copyright file of an installed pptb: the licence of the program
# and the section "Licences and acknowledgements" of the fonts' notes.
#   cmake -DLICENSE=... -DFONTS=docs/fonts.md -DOUTPUT=... -P copyright.cmake
file(READ ${LICENSE} licence)
file(READ ${FONTS} fonts)
string(FIND "${fonts}" "## Licences and acknowledgements" start)
if(start LESS 0)
    message(FATAL_ERROR "${FONTS} has no section \"Licences and acknowledgements\"")
endif()
string(SUBSTRING "${fonts}" ${start} -1 notices)
file(WRITE ${OUTPUT} "pptb, the perceptual and psychomotor test battery\n\n"
    "The program\n===========\n\n${licence}\n"
    "The fonts\n=========\n\n${notices}")
