# Removes what every `cmake --install` of this build since the last
# uninstall put in place, as the record lists it (see
# install_record_end.cmake), then the directories those installs created,
# the prefix included, once they are empty. A file whose contents are no
# longer those installed (a later install or a package replaced it) is
# left in place, with a word. With DESTDIR set, what the installs into
# that DESTDIR put there goes, and nothing else. Run by the uninstall
# target:
#   cmake -DRECORD=<record of plain installs> -P uninstall.cmake
include("${CMAKE_CURRENT_LIST_DIR}/install_record_path.cmake")
if(NOT EXISTS "${webpages_record}")
  if("$ENV{DESTDIR}" STREQUAL "")
    set(into "")
  else()
    set(into " into DESTDIR=$ENV{DESTDIR}")
  endif()
  message(FATAL_ERROR
    "Nothing to uninstall: no record of an install${into} in this build (${webpages_record}).\n"
    "Only what `cmake --install` of this build directory put in place is removed.")
endif()
# Read whole, not with file(STRINGS), which drops bytes outside ASCII.
file(READ "${webpages_record}" record)
string(REGEX MATCHALL "[^\n]+" lines "${record}")
set(files)
set(directories)
foreach(line IN LISTS lines)
  if(line MATCHES "^file ([0-9a-f]+) (.*)$")
    # A path installed more than once keeps the contents installed last.
    string(MD5 key "${CMAKE_MATCH_2}")
    set(path_${key} "${CMAKE_MATCH_2}")
    set(hash_${key} "${CMAKE_MATCH_1}")
    list(APPEND files "${key}")
  elseif(line MATCHES "^directory (.*)$")
    list(APPEND directories "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(REMOVE_DUPLICATES files)
foreach(key IN LISTS files)
  set(path "${path_${key}}")
  if(NOT EXISTS "${path}" AND NOT IS_SYMLINK "${path}")
    message(STATUS "Already gone: ${path}")
    continue()
  endif()
  file(SHA256 "${path}" hash)
  if(hash STREQUAL hash_${key})
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
  else()
    message(NOTICE "Left in place, changed since it was installed: ${path}")
  endif()
endforeach()
# Deepest first, so that a directory's own new subdirectories go before it.
list(REMOVE_DUPLICATES directories)
list(SORT directories)
list(REVERSE directories)
foreach(directory IN LISTS directories)
  file(GLOB entries "${directory}/*" "${directory}/.*")
  if(IS_DIRECTORY "${directory}" AND NOT entries)
    message(STATUS "Removing directory ${directory}")
    file(REMOVE_RECURSE "${directory}")
  endif()
endforeach()
file(REMOVE "${webpages_record}")
