# Compiler warnings for every target of the project, in one place. They go to
# the C++ compiler only: a target's resource file goes to windres.
option(PIERWSZA_WERROR "Treat compiler warnings as errors" OFF)

function(pierwsza_warnings target)
  set(warnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast)
  if(PIERWSZA_WERROR)
    list(APPEND warnings -Werror)
  endif()
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:CXX>:${warnings}>")
endfunction()
