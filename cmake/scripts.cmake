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

# run_step(<name> <seconds> <arguments of execute_process>...): one step of
# a script, run as execute_process runs it, with a bound on its time; its
# start and end are logged with the time of day. A step still running at
# its bound is stopped with every process it started, the command named in
# STOP_ON_STALL runs (a Wine prefix's `wineserver --kill`: a prefix's
# programs live in sessions of their own, out of the step's reach), and the
# script fails, naming the step, the command it waited for and the output
# it gave so far. The result, output and error variables reach the caller as
# execute_process sets them; COMMAND_ERROR_IS_FATAL is honoured once the
# step is known not to have stalled.
function(run_step name seconds)
  cmake_parse_arguments(PARSE_ARGV 2 step ""
    "RESULT_VARIABLE;RESULTS_VARIABLE;OUTPUT_VARIABLE;ERROR_VARIABLE;COMMAND_ERROR_IS_FATAL" "")
  set(arguments "${step_UNPARSED_ARGUMENTS}")
  # The command line, for the messages: the words of each COMMAND, up to
  # the first of execute_process's other keywords.
  set(keywords WORKING_DIRECTORY INPUT_FILE OUTPUT_FILE ERROR_FILE OUTPUT_QUIET ERROR_QUIET
    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_STRIP_TRAILING_WHITESPACE ENCODING COMMAND_ECHO
    ECHO_OUTPUT_VARIABLE ECHO_ERROR_VARIABLE)
  set(command "")
  set(in_command FALSE)
  foreach(word IN LISTS arguments)
    list(FIND keywords "${word}" keyword)
    if(word STREQUAL "COMMAND")
      set(in_command TRUE)
      if(command)
        string(APPEND command " |")
      endif()
    elseif(keyword GREATER -1)
      set(in_command FALSE)
    elseif(in_command)
      string(APPEND command " ${word}")
    endif()
  endforeach()
  string(STRIP "${command}" command)
  foreach(kind OUTPUT ERROR)
    if(DEFINED step_${kind}_VARIABLE)
      list(APPEND arguments ${kind}_VARIABLE step_${kind})
    endif()
  endforeach()
  # The time of day, not SOURCE_DATE_EPOCH, which some scripts set and
  # string(TIMESTAMP) would give instead.
  set(epoch "$ENV{SOURCE_DATE_EPOCH}")
  unset(ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP started "%s")
  string(TIMESTAMP now "%H:%M:%S")
  message(STATUS "[${now}] ${name}: started (bound ${seconds} s)")
  execute_process(${arguments} TIMEOUT ${seconds} RESULT_VARIABLE status RESULTS_VARIABLE statuses)
  string(TIMESTAMP ended "%s")
  string(TIMESTAMP now "%H:%M:%S")
  math(EXPR took "${ended} - ${started}")
  if(NOT epoch STREQUAL "")
    set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
  endif()
  foreach(kind OUTPUT ERROR)
    if(DEFINED step_${kind}_VARIABLE)
      set(${step_${kind}_VARIABLE} "${step_${kind}}" PARENT_SCOPE)
    endif()
  endforeach()
  if(DEFINED step_RESULT_VARIABLE)
    set(${step_RESULT_VARIABLE} "${status}" PARENT_SCOPE)
  endif()
  if(DEFINED step_RESULTS_VARIABLE)
    set(${step_RESULTS_VARIABLE} "${statuses}" PARENT_SCOPE)
  endif()
  if(status MATCHES "timeout")
    if(STOP_ON_STALL)
      execute_process(COMMAND ${STOP_ON_STALL} TIMEOUT 30 OUTPUT_QUIET ERROR_QUIET)
    endif()
    fail("stalled: ${name} did not end within ${seconds} s, and it and every process it "
      "started were stopped. It was waiting for: ${command}\n${step_OUTPUT}${step_ERROR}")
  endif()
  message(STATUS "[${now}] ${name}: ended after ${took} s, status ${statuses}")
  if(step_COMMAND_ERROR_IS_FATAL STREQUAL "ANY")
    list(FILTER statuses EXCLUDE REGEX "^0$")
  elseif(step_COMMAND_ERROR_IS_FATAL STREQUAL "LAST")
    set(statuses ${status})
    list(FILTER statuses EXCLUDE REGEX "^0$")
  else()
    set(statuses "")
  endif()
  if(statuses)
    fail("${name} failed (${statuses}): ${command}\n${step_OUTPUT}${step_ERROR}")
  endif()
endfunction()
