# Compiler warnings for every target of the project, in one place. They go to
# the C and C++ compilers only: a target's resource file goes to windres.
option(PIERWSZA_WERROR "Treat compiler warnings as errors" OFF)

function(pierwsza_warnings target)
  if(MSVC)
    # /utf-8 reads the sources and writes the string literals as UTF-8,
    # whatever the system's code page: the Polish texts are UTF-8 bytes.
    set(warnings /W4 /permissive- /utf-8)
    if(PIERWSZA_WERROR)
      list(APPEND warnings /WX)
    endif()
  else()
    set(warnings -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow)
    set(cxx_only -Wold-style-cast)
    if(PIERWSZA_WERROR)
      list(APPEND warnings -Werror)
    endif()
  endif()
  target_compile_options(${target} PRIVATE "$<$<COMPILE_LANGUAGE:C,CXX>:${warnings}>"
    "$<$<COMPILE_LANGUAGE:CXX>:${cxx_only}>")
endfunction()
