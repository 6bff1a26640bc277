# Compresses a document as Debian wants it: to the maximum and without a
# time stamp.  Included both at configure time and by install scripts, which
# set KYMORA_GZIP to the gzip program first.
function(kymora_gzip input output)
    execute_process(COMMAND "${KYMORA_GZIP}" -9 -n -c
        INPUT_FILE "${input}" OUTPUT_FILE "${output}"
        RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "could not compress ${input}: ${status}")
    endif()
endfunction()
