# Removes what the last `cmake --install` of this build put in place, as
# its record lists it (see CMakeLists.txt), then the directories that that
# install created, when they are empty. Run by the uninstall target:
#   cmake -DRECORD=<record> -P uninstall.cmake
if(NOT EXISTS "${RECORD}")
  message(FATAL_ERROR
    "Nothing to uninstall: no record of an install in this build (${RECORD}).\n"
    "Only what `cmake --install` of this build directory put in place is removed.")
endif()
file(STRINGS "${RECORD}" lines)
set(directories)
foreach(line IN LISTS lines)
  if(line MATCHES "^file (.*)$")
    set(path "${CMAKE_MATCH_1}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(STATUS "Removing ${path}")
      file(REMOVE "${path}")
    else()
      message(STATUS "Already gone: ${path}")
    endif()
  elseif(line MATCHES "^directory (.*)$")
    list(APPEND directories "${CMAKE_MATCH_1}")
  endif()
endforeach()
# Deepest first, so that a directory's own new subdirectories go before it.
list(SORT directories)
list(REVERSE directories)
foreach(directory IN LISTS directories)
  file(GLOB entries "${directory}/*" "${directory}/.*")
  if(IS_DIRECTORY "${directory}" AND NOT entries)
    message(STATUS "Removing directory ${directory}")
    file(REMOVE_RECURSE "${directory}")
  endif()
endforeach()
file(REMOVE "${RECORD}")
