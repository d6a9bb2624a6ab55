# cmake -DINPUT=file.gz -DOUTPUT=file -P gunzip.cmake
# Decompresses one gzip file with the system's gzip, without a shell.
execute_process(COMMAND gzip -dc ${INPUT}
    OUTPUT_FILE ${OUTPUT}
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE ${OUTPUT})
    message(FATAL_ERROR "cannot decompress ${INPUT} (gzip: ${status})")
endif()
