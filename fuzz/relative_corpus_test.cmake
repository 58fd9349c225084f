# Runs fuzz_session as one runs it by hand: from a folder of its own, with the corpus named by a
# relative path. The inputs it finds must land in that corpus, and no temporary folder of its
# own may stay behind.
#   cmake -DFUZZER=... -DCORPUS=... -DWORK=... -P relative_corpus_test.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/tmp)
file(COPY ${CORPUS}/ DESTINATION ${WORK}/corpus)
file(GLOB seeds ${WORK}/corpus/*)
list(LENGTH seeds seed_count)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${WORK}/tmp ${FUZZER} corpus -runs=3000 -seed=1 -timeout=10
  WORKING_DIRECTORY ${WORK}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE log
  ERROR_VARIABLE log)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "fuzz_session failed (${status}):\n${log}")
endif()
file(GLOB found ${WORK}/corpus/*)
list(LENGTH found found_count)
if(NOT found_count GREATER seed_count)
  message(FATAL_ERROR "no new input reached the corpus (${found_count} files):\n${log}")
endif()
file(GLOB left ${WORK}/tmp/*)
if(left)
  message(FATAL_ERROR "left behind: ${left}")
endif()
file(REMOVE_RECURSE ${WORK})
