# Runs the code page table script and fails when its output differs from the
# committed tables. Takes PYTHON, SCRIPT, TABLES and OUTPUT.
execute_process(COMMAND ${PYTHON} ${SCRIPT} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} failed: ${status}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUTPUT} ${TABLES} RESULT_VARIABLE differs)
if(differs)
  message(FATAL_ERROR "${TABLES} is not what ${SCRIPT} makes; regenerate it")
endif()
