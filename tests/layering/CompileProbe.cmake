# Compiles one probe source the way a file of src/core is compiled and checks the outcome.
#   -DCXX=<compiler> -DFLAGS=<file setting PROBE_*> -DSOURCE_DIR=<src/core> -DPROBE=<source>
#   -DEXPECT=builds | -DEXPECT=<header that must be reported missing>
include(${FLAGS})
list(TRANSFORM PROBE_INCLUDES PREPEND -I)
list(TRANSFORM PROBE_DEFINES PREPEND -D)
# Fed on standard input from src/core: a quoted include is looked up first in the folder of the
# including file, and this makes that folder src/core itself, as for a file placed there.
execute_process(
  COMMAND ${CXX} ${PROBE_OPTIONS} ${PROBE_DEFINES} ${PROBE_INCLUDES} -fsyntax-only -x c++ -
  INPUT_FILE ${PROBE}
  WORKING_DIRECTORY ${SOURCE_DIR}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)

if(EXPECT STREQUAL "builds")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${PROBE} should compile with the core's flags:\n${output}")
  endif()
  return()
endif()
if(result EQUAL 0)
  message(FATAL_ERROR "${PROBE} compiled: a core file can include ${EXPECT}")
endif()
# Any other error (a header the window needs, a typo in the probe) would also make it fail;
# only the window header itself missing shows that the layering stopped it.
string(REGEX REPLACE "([.+])" "\\\\\\1" pattern "${EXPECT}")
if(NOT output MATCHES "${pattern}'?:? (No such file or directory|file not found)")
  message(FATAL_ERROR "${PROBE} failed, but not because ${EXPECT} was out of reach:\n${output}")
endif()
