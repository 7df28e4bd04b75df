# Runs a QA script and checks the exit code: cmake -DWOBBLE=... -DSCRIPT=... -DEXPECTED=N -P expect_exit.cmake
execute_process(COMMAND "${WOBBLE}" --script "${SCRIPT}" RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT code STREQUAL "${EXPECTED}")
  message(FATAL_ERROR "${SCRIPT}: exit code ${code}, expected ${EXPECTED}\n${out}\n${err}")
endif()
