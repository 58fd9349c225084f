# Compiles the layout probe with one probe selected. Succeeds only when the compiler refuses
# it and its message names the expected fault.
#   cmake -DCOMPILER=... -DINCLUDE=... -DSOURCE=... -DPROBE=... -DFAULT=... -P expect_refused_layout.cmake
execute_process(
  COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${INCLUDE} -DPROBE_${PROBE} ${SOURCE}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
if(status EQUAL 0)
  message(FATAL_ERROR "the malformed layout of PROBE_${PROBE} compiled")
endif()
if(NOT output MATCHES "layout_fault::${FAULT}")
  message(FATAL_ERROR "PROBE_${PROBE} was refused, but not for ${FAULT}:\n${output}")
endif()
