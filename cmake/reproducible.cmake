# Two builds of one commit give the same bytes, wherever and whenever they
# run: every time stamp that reaches a program or a package is the time of
# the last commit, and nothing records the build folder or the build time.

# SOURCE_DATE_EPOCH (https://reproducible-builds.org/specs/source-date-epoch/)
# from the environment, else the date of the last commit. A tree without its
# history falls back to the time of configuring, which makes a working build
# but not a reproducible one, and says so.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(PIERWSZA_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
  find_package(Git QUIET)
  if(Git_FOUND)
    execute_process(COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
      WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE PIERWSZA_SOURCE_DATE_EPOCH
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status TIMEOUT 60)
    if(NOT status EQUAL 0)
      set(PIERWSZA_SOURCE_DATE_EPOCH "")
    endif()
  endif()
  if(PIERWSZA_SOURCE_DATE_EPOCH STREQUAL "")
    string(TIMESTAMP PIERWSZA_SOURCE_DATE_EPOCH "%s" UTC)
    message(STATUS "No git history and no SOURCE_DATE_EPOCH: packages carry the time of "
      "configuring, so two builds give different packages")
  endif()
endif()
if(NOT PIERWSZA_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is \"${PIERWSZA_SOURCE_DATE_EPOCH}\", not a number of seconds")
endif()

# The PE header of a program carries the time of linking unless told not to.
if(MINGW)
  add_link_options(-Wl,--no-insert-timestamp)
endif()
