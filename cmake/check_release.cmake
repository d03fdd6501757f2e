# Checks what a user gets, as ctest runs it (see release.cmake):
#   cmake -D CHECK=tgz|zip|manual -D BUILD_DIR=... [-D ...] -P check_release.cmake
# tgz: cmake --install gives exactly the program, its manual page and its
#   licence; cpack -G TGZ gives the same files in one folder named for the
#   package; the program runs from both (a cross build's under EMULATOR,
#   which may hold several words).
# zip: cpack -G ZIP gives the program and two texts with CRLF line ends in
#   one folder; the program carries its version resource and runs.
# manual: the manual page renders without a warning, also on a plain ASCII
#   terminal.
cmake_minimum_required(VERSION 3.25)

function(fail)
  list(JOIN ARGN "" message)
  message(FATAL_ERROR "${message}")
endfunction()

# Fails unless the command, started in folder, answers that 17 is prime.
function(check_answers folder)
  file(WRITE ${WORK}/input "17\n")
  execute_process(COMMAND ${ARGN} INPUT_FILE ${WORK}/input WORKING_DIRECTORY ${folder}
    OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
  string(FIND "${out}" "Twoja liczba: 17 jest liczbą pierwszą.\n" at)
  if(NOT status EQUAL 0 OR at EQUAL -1)
    fail("${ARGN} did not answer 17 (exit status ${status}):\n${out}${err}")
  endif()
endfunction()

# The files under folder, relative to it, sorted.
function(files_under folder result)
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE ${folder} ${folder}/*)
  list(SORT files)
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

function(expect_files folder)
  set(expected ${ARGN})
  list(SORT expected)
  files_under(${folder} found)
  if(NOT found STREQUAL expected)
    list(JOIN found "\n  " found)
    list(JOIN expected "\n  " expected)
    fail("${folder} holds\n  ${found}\ninstead of\n  ${expected}")
  endif()
endfunction()

# Makes the package of the given generator in WORK/package and unpacks it in
# WORK/unpacked.
function(make_package generator extension)
  execute_process(COMMAND ${CPACK} -G ${generator} -B ${WORK}/package
    WORKING_DIRECTORY ${BUILD_DIR} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  set(archive ${WORK}/package/${PACKAGE}.${extension})
  if(NOT status EQUAL 0 OR NOT EXISTS ${archive})
    fail("cpack -G ${generator} did not make ${archive}:\n${out}")
  endif()
  file(MAKE_DIRECTORY ${WORK}/unpacked)
  execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${archive} WORKING_DIRECTORY ${WORK}/unpacked
    COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(CHECK STREQUAL "tgz")
  file(REMOVE_RECURSE ${WORK})
  execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${WORK}/install
    OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(layout ${BINDIR}/pierwsza ${MANDIR}/man1/pierwsza.1 ${DOCDIR}/LICENSE)
  expect_files(${WORK}/install ${layout})
  check_answers(${WORK} ${EMULATOR} ${WORK}/install/${BINDIR}/pierwsza)

  make_package(TGZ tar.gz)
  list(TRANSFORM layout PREPEND ${PACKAGE}/)
  expect_files(${WORK}/unpacked ${layout})
  check_answers(${WORK} ${EMULATOR} ${WORK}/unpacked/${PACKAGE}/${BINDIR}/pierwsza)

elseif(CHECK STREQUAL "zip")
  file(REMOVE_RECURSE ${WORK})
  make_package(ZIP zip)
  set(folder ${WORK}/unpacked/${PACKAGE})
  expect_files(${WORK}/unpacked ${PACKAGE}/pierwsza.exe ${PACKAGE}/LICENSE.txt
    ${PACKAGE}/CZYTAJ.txt)
  foreach(name LICENSE.txt CZYTAJ.txt)
    # Byte by byte, in hex: file(READ) as text would drop the CRs.
    file(READ ${folder}/${name} hex HEX)
    string(REGEX REPLACE "(..)" "<\\1>" bytes "${hex}")
    string(REPLACE "<0d><0a>" "" bare "${bytes}")
    string(FIND "${bare}" "<0a>" lone_lf)
    string(FIND "${bytes}" "<0d><0a>" crlf)
    if(crlf EQUAL -1 OR NOT lone_lf EQUAL -1)
      fail("${name} in the zip has lines that do not end in CR LF")
    endif()
  endforeach()

  # The version resource as windres reads it back from the file, Polish
  # letters as UTF-16 code units: \x015b is ś.
  execute_process(COMMAND ${RC} -i ${folder}/pierwsza.exe -O rc OUTPUT_VARIABLE resource
    COMMAND_ERROR_IS_FATAL ANY)
  string(REPLACE "." "\\." version "${VERSION}")
  string(REPLACE "." ", " version_numbers "${VERSION}")
  foreach(pattern
      "LANGUAGE 21, 1"
      "FILEVERSION ${version_numbers}, 0"
      "VALUE \"FileDescription\", L\"Sprawdzanie pierwszo\\\\x015bci liczb naturalnych\""
      "VALUE \"ProductName\", \"pierwsza\""
      "VALUE \"ProductVersion\", \"${version}\""
      "VALUE \"Translation\", 0x415, 1200")
    if(NOT resource MATCHES "${pattern}")
      fail("The version resource of pierwsza.exe has no ${pattern}:\n${resource}")
    endif()
  endforeach()
  if(EMULATOR)
    check_answers(${folder} ${EMULATOR} ${folder}/pierwsza.exe)
  endif()

elseif(CHECK STREQUAL "manual")
  find_program(GROFF groff)
  if(NOT GROFF)
    fail("groff is missing, so the manual page cannot be checked "
      "(Debian: apt-get install groff-base)")
  endif()
  # groff's own output device, and the two that man uses on a terminal.
  foreach(device "" -Tutf8 -Tascii)
    execute_process(COMMAND ${GROFF} -k -man -ww -z ${device} ${PAGE}
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT err STREQUAL "")
      fail("groff ${device} warns about ${PAGE}:\n${err}")
    endif()
  endforeach()

else()
  fail("unknown CHECK \"${CHECK}\"")
endif()
