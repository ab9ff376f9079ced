# Runs one scenario in a fresh home folder: cmake -DQMIDE=... -DVERSION=6|5 -DADDIN=...
# -DHOME=... -DSCRIPT=... -P RunScenario.cmake. SCRIPT is a script, or a folder whose *.qms are
# run in name order, each by its own qmide on the same home (the IDE closed and started again
# between them). qmide's output is the test's output; a status other than 0 fails the test.
file(REMOVE_RECURSE ${HOME})
file(MAKE_DIRECTORY ${HOME})
if(IS_DIRECTORY ${SCRIPT})
  file(GLOB scripts ${SCRIPT}/*.qms)
  list(SORT scripts)
  if(NOT scripts)
    message(FATAL_ERROR "no scripts in ${SCRIPT}")
  endif()
else()
  set(scripts ${SCRIPT})
endif()
foreach(script IN LISTS scripts)
  message(STATUS "run: ${script}")
  execute_process(COMMAND ${QMIDE} --ide ${VERSION} --addin ${ADDIN} --home ${HOME} ${script}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "qmide exited with ${status}: ${script}")
  endif()
endforeach()
