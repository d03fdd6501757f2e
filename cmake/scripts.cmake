# What the scripts run with cmake -P share (package.cmake, package_after.cmake).

get_filename_component(steps_py ${CMAKE_CURRENT_LIST_DIR}/../scripts/steps.py ABSOLUTE)
# The interpreter itself, asked once: python3 on the PATH may be a version
# manager's shim, which takes a second to start, and every step starts one.
find_program(python3 NAMES python3 REQUIRED)
execute_process(COMMAND ${python3} -c "import sys; print(sys.executable)" TIMEOUT 60
  OUTPUT_VARIABLE python OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)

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

# run_step(<name> <seconds> <arguments of execute_process>...): runs as
# execute_process runs, each COMMAND a bounded step of scripts/steps.py:
# stopped with all it started at its bound, and named. A step that fails or
# stalls stops the script with what it wrote on its standard error.
function(run_step name seconds)
  cmake_parse_arguments(PARSE_ARGV 2 step "" "" "")
  # A literal replace on the list keeps an argument's escaped semicolons.
  set(bounded "COMMAND;${python};${steps_py};bounded;--quiet;${seconds};${name}")
  string(REPLACE ";COMMAND;" ";${bounded};" arguments ";${step_UNPARSED_ARGUMENTS}")
  execute_process(${arguments} RESULTS_VARIABLE statuses ERROR_VARIABLE error)
  list(FILTER statuses EXCLUDE REGEX "^0$")
  if(statuses)
    message(FATAL_ERROR "${name} failed (${statuses}):\n${error}")
  endif()
endfunction()
