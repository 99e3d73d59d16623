# Runs scripts/check-fma on the objects of a small file for a processor with fused
# multiply-adds: built to contract, it must fail and name the function; built as the match's
# libraries are, it must pass.
#   cmake -DSCRIPT=... -DCOMPILER=... -DSOURCE=... -DWORK=... -DMATCH_OPTIONS="..." -P check_fma_test.cmake
file(MAKE_DIRECTORY ${WORK})

function(build_and_check name expected)
  execute_process(COMMAND ${COMPILER} -O2 -mfma ${ARGN} -c ${SOURCE} -o ${WORK}/${name}.o
    RESULT_VARIABLE result ERROR_VARIABLE errors)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The fixture did not compile (${ARGN}):\n${errors}")
  endif()
  file(WRITE ${WORK}/${name}.txt "${WORK}/${name}.o\n")
  execute_process(COMMAND ${SCRIPT} --objects ${WORK}/${name}.txt RESULT_VARIABLE result
    OUTPUT_VARIABLE output ERROR_VARIABLE errors)
  if(NOT result EQUAL expected)
    message(FATAL_ERROR "check-fma answered ${result}, not ${expected}, for the fixture built with ${ARGN}:\n"
      "${output}${errors}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

build_and_check(fused 1 -ffp-contract=fast)
if(NOT output MATCHES "fused\\.o: rotateColumns\\(double\\*, double, double\\): vf")
  message(FATAL_ERROR "check-fma did not name the function and its instruction:\n${output}")
endif()
separate_arguments(options UNIX_COMMAND "${MATCH_OPTIONS}")
build_and_check(match 0 -ffp-contract=off ${options})
