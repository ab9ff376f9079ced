# Runs one scenario script in a fresh home folder: cmake -DQMIDE=... -DVERSION=6|5 -DADDIN=...
# -DHOME=... -DSCRIPT=... -P RunScenario.cmake. qmide's output is the test's output; a status
# other than 0 fails the test.
file(REMOVE_RECURSE ${HOME})
file(MAKE_DIRECTORY ${HOME})
execute_process(COMMAND ${QMIDE} --ide ${VERSION} --addin ${ADDIN} --home ${HOME} ${SCRIPT}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "qmide exited with ${status}: ${SCRIPT}")
endif()
