# Compiler warnings for every target of the project, in one place.
option(PIERWSZA_WERROR "Treat compiler warnings as errors" OFF)

function(pierwsza_warnings target)
  target_compile_options(${target} PRIVATE
    -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow -Wold-style-cast)
  if(PIERWSZA_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
