# Reads every include line of the core's sources, for the ways around the compile probes: a
# quoted include is looked up beside the including file before any include root, so
# "../../ui/common/ErrorGuard.h" reaches a window header; and Qt's include root, which the core
# needs for QtCore, also holds <QtWidgets/QWidget>. A core file may include "core/..." headers
# (no "..") and, of Qt, QtCore only; any include that is not a plain name cannot be checked and
# is refused too.
#   -DSCAN=<folder or file>   [-DEXPECT=<text one of the refusals must hold>]
if(IS_DIRECTORY ${SCAN})
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${SCAN}/*)
else()
  set(files ${SCAN})
endif()

set(refusals "")
foreach(f IN LISTS files)
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    set(why "")
    if(line MATCHES "^[ \t]*#[ \t]*include(_next)?[ \t]*\"([^\"]*)\"")
      set(name ${CMAKE_MATCH_2})
      if(NOT name MATCHES "^core/" OR name MATCHES "(^|/)\\.\\.(/|$)")
        set(why "a quoted include outside core/")
      endif()
    elseif(line MATCHES "^[ \t]*#[ \t]*include(_next)?[ \t]*<([^>]*)>")
      set(name ${CMAKE_MATCH_2})
      # A bare <QtWidgets> or <QWidget> is not on the core's include path: the compiler stops it.
      if(name MATCHES "^Qt[A-Za-z0-9]+/" AND NOT name MATCHES "^QtCore/")
        set(why "a Qt module other than QtCore")
      endif()
    else()
      set(why "an include that is not a plain name")
    endif()
    if(why)
      string(APPEND refusals "${f}: ${why}: ${line}\n")
    endif()
  endforeach()
endforeach()

if(NOT DEFINED EXPECT)
  if(refusals)
    message(FATAL_ERROR "The core includes what it must not:\n${refusals}")
  endif()
  return()
endif()
# A probe: the scan must refuse it, for the reason given.
string(FIND "${refusals}" "${EXPECT}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "The scan did not refuse ${SCAN} for \"${EXPECT}\":\n${refusals}")
endif()
