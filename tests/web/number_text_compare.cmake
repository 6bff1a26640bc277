# Compares the number text of two or three builds over one input list:
#
#   cmake -DDESKTOP=<number_text_compare built with to_chars>
#         [-DC_LIBRARY=<the same built with KYMORA_NUMBER_TEXT_C_LIBRARY>]
#         [-DNODE=<node> -DNODE_SCRIPT=<number_text_compare.mjs> -DMODULE=<kymora.js>]
#         -DWORK_DIR=<folder> [-DSEED=<n>] -P number_text_compare.cmake
#
# The desktop program makes the inputs and writes the results every other
# build must match; the C-library program and the web module (through node)
# each compare their own results with them.  The seed can also come from the
# environment variable KYMORA_NUMBER_TEXT_SEED, to try other samples.

foreach(required DESKTOP WORK_DIR)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "number_text_compare.cmake needs -D${required}=...")
    endif()
endforeach()
if(NOT DEFINED SEED)
    if(DEFINED ENV{KYMORA_NUMBER_TEXT_SEED})
        set(SEED "$ENV{KYMORA_NUMBER_TEXT_SEED}")
    else()
        set(SEED 20261215)
    endif()
endif()
file(MAKE_DIRECTORY "${WORK_DIR}")
set(inputs "${WORK_DIR}/inputs.txt")
set(expected "${WORK_DIR}/desktop.txt")

function(run what)
    execute_process(${ARGN} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${what} failed: ${status}")
    endif()
endfunction()

message(STATUS "seed ${SEED}")
run("making the inputs" COMMAND "${DESKTOP}" inputs ${SEED} OUTPUT_FILE "${inputs}")
run("the desktop's number text" COMMAND "${DESKTOP}" run INPUT_FILE "${inputs}" OUTPUT_FILE "${expected}")
if(DEFINED C_LIBRARY)
    # Also under locales whose decimal point is not "." (a comma, and a
    # two-byte Arabic point), which the web build never has.
    foreach(locale C de_DE.UTF-8 ps_AF.UTF-8)
        message(STATUS "C library against the desktop, locale ${locale}:")
        run("the C library's number text" COMMAND "${C_LIBRARY}" check "${expected}" ${locale} INPUT_FILE "${inputs}")
    endforeach()
endif()
if(DEFINED NODE)
    message(STATUS "web module against the desktop:")
    run("the web module's number text"
        COMMAND "${NODE}" "${NODE_SCRIPT}" "${MODULE}" "${inputs}" "${expected}")
endif()
