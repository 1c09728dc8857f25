# Reads every include line of the core's sources, for the ways around the compile probes: a
# quoted include is looked up beside the including file before any include root, so
# "../../ui/common/ErrorGuard.h" reaches a window header; Qt's include root, which the core
# needs for QtCore, also holds <QtWidgets/QWidget>; and ".." climbs out of any folder an angle
# include names, so <core/../ui/...> and <QtCore/../QtWidgets/...> reach windows as well. A
# core file may include "core/..." headers and, of Qt, QtCore only, and no include may hold a
# ".." step; any include that is not a plain name cannot be checked and is refused too.
#   -DSCAN=<folder or file>   [-DEXPECT=<the reason every include line of a probe is refused for>]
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
      if(name MATCHES "(^|/)\\.\\.(/|$)")
        set(why "an angle include that climbs with ..")
      elseif(name MATCHES "^Qt[A-Za-z0-9]+/" AND NOT name MATCHES "^QtCore/")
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
# A probe: the scan must refuse each of its include lines, for the reason given.
file(STRINGS ${SCAN} probe_lines REGEX "^[ \t]*#[ \t]*include")
list(LENGTH probe_lines expected)
set(refused 0)
string(REPLACE "\n" ";" entries "${refusals}")
foreach(entry IN LISTS entries)
  string(FIND "${entry}" ": ${EXPECT}: " at)
  if(NOT at EQUAL -1)
    math(EXPR refused "${refused} + 1")
  endif()
endforeach()
if(expected EQUAL 0 OR NOT refused EQUAL expected)
  message(FATAL_ERROR "The scan refused ${refused} of the ${expected} include lines of ${SCAN} "
                      "for \"${EXPECT}\":\n${refusals}")
endif()
