# What the scripts run with cmake -P share (package.cmake, check_release.cmake
# and the checks it includes).

# Stops the script with the arguments, joined, as its message.
function(fail)
  list(JOIN ARGN "" message)
  message(FATAL_ERROR "${message}")
endfunction()

# The paths under folder, relative to it, in byte order: directories end
# with a slash, and each directory comes before what it holds.
function(entries_under folder result)
  file(GLOB_RECURSE paths LIST_DIRECTORIES true RELATIVE ${folder} ${folder}/*)
  set(entries "")
  foreach(path IN LISTS paths)
    if(IS_DIRECTORY ${folder}/${path})
      string(APPEND path /)
    endif()
    list(APPEND entries "${path}")
  endforeach()
  list(SORT entries)
  set(${result} "${entries}" PARENT_SCOPE)
endfunction()
