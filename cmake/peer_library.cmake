# A peer of the benchmarks from the system's own packages, never linked into
# the program: sets NAME_FOUND and, when found, the imported target
# NAME::NAME. HEADER marks the include folder; each further argument is a
# folder below it that the library's headers also include from.
function(pierwsza_find_peer_library name header library)
  find_path(${name}_INCLUDE_DIR ${header})
  find_library(${name}_LIBRARY ${library})
  mark_as_advanced(${name}_INCLUDE_DIR ${name}_LIBRARY)
  if(NOT ${name}_INCLUDE_DIR OR NOT ${name}_LIBRARY)
    set(${name}_FOUND FALSE PARENT_SCOPE)
    return()
  endif()
  set(${name}_FOUND TRUE PARENT_SCOPE)
  if(NOT TARGET ${name}::${name})
    set(includes ${${name}_INCLUDE_DIR})
    foreach(folder ${ARGN})
      list(APPEND includes ${${name}_INCLUDE_DIR}/${folder})
    endforeach()
    add_library(${name}::${name} UNKNOWN IMPORTED)
    set_target_properties(${name}::${name} PROPERTIES
      IMPORTED_LOCATION "${${name}_LIBRARY}"
      INTERFACE_INCLUDE_DIRECTORIES "${includes}")
  endif()
endfunction()
