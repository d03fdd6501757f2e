# Checks what a user gets, as ctest runs it (see release.cmake):
#   cmake -D CHECK=tgz|deb|zip|msi|manual -D BUILD_DIR=... [-D ...] -P check_release.cmake
# tgz: cmake --install gives exactly the program, its manual page and its
#   licence; cpack gives the same files in one folder named for the package,
#   in name order, owned by 0:0, dated SOURCE_DATE_EPOCH; the program runs
#   from both (a cross build's under EMULATOR, which may hold several words).
# deb: the Debian package holds the program, the compressed manual page,
#   copyright and changelog as Debian has them, under /usr, owned by root;
#   its fields name a section, a description and the libraries it needs;
#   lintian finds no error and no warning; unpacked into a scratch root, the
#   program runs and man finds its page there.
# zip: cpack gives the program and two texts with CRLF line ends in one
#   folder, in name order and dated SOURCE_DATE_EPOCH; the program carries
#   its version resource and runs.
# msi: the installer, run silently by Wine's msiexec in a Wine prefix of the
#   check's own, installs the three files under Program Files and a
#   Start-menu shortcut to the program, and registers the program for the
#   list of installed programs; the program answers from there; a newer
#   version replaces it, and the older one then does not install over it; a
#   silent uninstall leaves no file behind.
# manual: the manual page renders without a warning, also on a plain ASCII
#   terminal.
# Every program the check starts runs as a step with a bound on its time
# (run_step, scripts.cmake), so a check that stalls fails, naming the step.
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/scripts.cmake)

# Fails unless the command, started in folder, answers that 17 is prime.
function(check_answers folder)
  file(WRITE ${WORK}/input "17\n")
  run_step("the program, asked whether 17 is prime" 30 COMMAND ${ARGN}
    INPUT_FILE ${WORK}/input WORKING_DIRECTORY ${folder}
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

# Makes the packages of the given generator in WORK/package; the archive of
# the given extension, if any, is unpacked in WORK/unpacked.
function(make_package generator extension)
  run_step("cpack -G ${generator}" 120 COMMAND ${CPACK} -G ${generator} -B ${WORK}/package
    WORKING_DIRECTORY ${BUILD_DIR} OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE status)
  set(archive ${WORK}/package/${PACKAGE}.${extension})
  if(NOT status EQUAL 0 OR (extension AND NOT EXISTS ${archive}))
    fail("cpack -G ${generator} did not make ${archive} (when the configure step said it "
      "lacked a tool, install it and configure again):\n${out}")
  endif()
  if(extension MATCHES "^(tar.gz|zip)$")
    file(MAKE_DIRECTORY ${WORK}/unpacked)
    run_step("unpacking the ${extension}" 60 COMMAND ${CMAKE_COMMAND} -E tar xf ${archive}
      WORKING_DIRECTORY ${WORK}/unpacked COMMAND_ERROR_IS_FATAL ANY)
  endif()
endfunction()

function(need program package)
  find_program(found_${program} ${program})
  if(NOT found_${program})
    fail("${program} is missing, so the packages cannot be checked "
      "(Debian: apt-get install ${package})")
  endif()
  set(${program} ${found_${program}} PARENT_SCOPE)
endfunction()

# The time stamps an archive may give its entries: SOURCE_DATE_EPOCH, in
# the given format, UTC; a zip keeps even seconds only, so one second either
# side as well.
function(epoch_times format result)
  set(times "")
  foreach(delta -1 0 1)
    math(EXPR seconds "${EPOCH} + ${delta}")
    set(ENV{SOURCE_DATE_EPOCH} ${seconds})
    string(TIMESTAMP time "${format}" UTC)
    list(APPEND times "${time}")
  endforeach()
  set(${result} "${times}" PARENT_SCOPE)
endfunction()

# Fails unless the names (as listed by the archive, in its order) are in
# byte order, each directory before what it holds.
function(expect_name_order what)
  set(names ${ARGN})
  set(sorted ${ARGN})
  list(SORT sorted)
  if(NOT names STREQUAL sorted)
    list(JOIN names "\n  " names)
    fail("${what} lists its entries out of name order:\n  ${names}")
  endif()
endfunction()

if(CHECK STREQUAL "tgz")
  file(REMOVE_RECURSE ${WORK})
  run_step("cmake --install" 120 COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR}
    --prefix ${WORK}/install OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
  set(layout ${BINDIR}/pierwsza ${MANDIR}/man1/pierwsza.1 ${DOCDIR}/LICENSE)
  expect_files(${WORK}/install ${layout})
  check_answers(${WORK} ${EMULATOR} ${WORK}/install/${BINDIR}/pierwsza)

  make_package(External tar.gz)
  list(TRANSFORM layout PREPEND ${PACKAGE}/)
  expect_files(${WORK}/unpacked ${layout})
  check_answers(${WORK} ${EMULATOR} ${WORK}/unpacked/${PACKAGE}/${BINDIR}/pierwsza)

  # Every entry, folders too: owner 0/0 and the time of SOURCE_DATE_EPOCH.
  need(tar tar)
  set(ENV{TZ} UTC)
  run_step("tar --list" 60 COMMAND ${tar} --list --verbose --numeric-owner --full-time
    --file=${WORK}/package/${PACKAGE}.tar.gz OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  epoch_times("%Y-%m-%d %H:%M:%S" times)
  list(GET times 1 time)
  string(REGEX REPLACE "\n$" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[-d]rw[-x]r-[-x]r-[-x] 0/0 +[0-9]+ ${time} (.+)$")
      fail("The tar.gz holds an entry not owned by 0/0, not dated ${time} (SOURCE_DATE_EPOCH) "
        "or open to write by others:\n  ${line}")
    endif()
    list(APPEND names "${CMAKE_MATCH_1}")
  endforeach()
  expect_name_order("The tar.gz" ${names})

elseif(CHECK STREQUAL "deb")
  need(dpkg dpkg)
  need(dpkg-deb dpkg)
  need(lintian lintian)
  need(man man-db)
  need(gzip gzip)
  file(REMOVE_RECURSE ${WORK})
  make_package(DEB "")
  run_step("dpkg --print-architecture" 60 COMMAND ${dpkg} --print-architecture
    OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(deb ${WORK}/package/pierwsza_${VERSION}_${arch}.deb)
  if(NOT EXISTS ${deb})
    file(GLOB made ${WORK}/package/*.deb)
    fail("cpack -G DEB made ${made} instead of ${deb}")
  endif()

  # The fields a package manager shows and uses.
  foreach(field_pattern
      "Package=^pierwsza$" "Version=^${VERSION}$" "Architecture=^${arch}$" "Section=^math$"
      "Priority=^optional$" "Depends=^libc6 \\(>= [0-9.]+\\)$" "Maintainer=^.+ <.+@.+>$"
      "Description=^Tells whether a natural number is prime, in Polish\n .+")
    string(FIND "${field_pattern}" "=" at)
    string(SUBSTRING "${field_pattern}" 0 ${at} field)
    math(EXPR at "${at} + 1")
    string(SUBSTRING "${field_pattern}" ${at} -1 pattern)
    run_step("dpkg-deb --field ${field}" 60 COMMAND ${dpkg-deb} --field ${deb} ${field}
      OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    if(NOT value MATCHES "${pattern}")
      fail("The Debian package's ${field} is \"${value}\", which does not match ${pattern}")
    endif()
  endforeach()

  # Exactly these entries, in this order, owned by root.
  run_step("dpkg-deb --contents" 60 COMMAND ${dpkg-deb} --contents ${deb}
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "[^\n]* root/root +[0-9]+ [0-9-]+ [0-9:]+ \\./([^\n]*)" "\\1" names
    "${listing}")
  string(REGEX REPLACE "\n$" "" names "${names}")
  string(REPLACE "\n" ";" names "${names}")
  set(expected usr/ usr/bin/ usr/bin/pierwsza usr/share/ usr/share/doc/ usr/share/doc/pierwsza/
    usr/share/doc/pierwsza/changelog.gz usr/share/doc/pierwsza/copyright usr/share/man/ usr/share/man/man1/ usr/share/man/man1/pierwsza.1.gz)
  if(NOT names STREQUAL expected)
    list(JOIN expected "\n  " expected)
    fail("The Debian package holds, in this order and owned by root, not\n  ${expected}\nbut\n"
      "${listing}")
  endif()

  # Installed into a scratch root: the program runs and man finds its page.
  set(root ${WORK}/root)
  run_step("dpkg-deb --extract" 60 COMMAND ${dpkg-deb} --extract ${deb} ${root}
    COMMAND_ERROR_IS_FATAL ANY)
  check_answers(${WORK} ${root}/usr/bin/pierwsza)
  run_step("man -w pierwsza" 60 COMMAND ${CMAKE_COMMAND} -E env
    MANPATH=${root}/usr/share/man LANG=C.UTF-8 ${man} -w pierwsza
    OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_VARIABLE err)
  if(NOT found STREQUAL "${root}/usr/share/man/man1/pierwsza.1.gz")
    fail("man -w pierwsza, with MANPATH=${root}/usr/share/man, finds \"${found}\" ${err}")
  endif()

  # Compressed as Debian does (gzip -9n): the page as built, and no name or
  # time in the gzip header (flags 0, time 0, extra flags 2 for -9).
  foreach(compressed usr/share/man/man1/pierwsza.1.gz usr/share/doc/pierwsza/changelog.gz)
    file(READ ${root}/${compressed} header LIMIT 10 HEX)
    if(NOT header STREQUAL "1f8b0800000000000203")
      fail("${compressed} has the gzip header ${header}, not that of gzip -9n (1f8b0800000000000203)")
    endif()
    run_step("gzip -t ${compressed}" 60 COMMAND ${gzip} -t ${root}/${compressed}
      COMMAND_ERROR_IS_FATAL ANY)
  endforeach()
  run_step("gzip -dc pierwsza.1.gz" 60 COMMAND ${gzip} -dc ${root}/usr/share/man/man1/pierwsza.1.gz
    OUTPUT_FILE ${WORK}/pierwsza.1 COMMAND_ERROR_IS_FATAL ANY)
  file(SHA256 ${WORK}/pierwsza.1 unpacked_page)
  file(SHA256 ${PAGE} built_page)
  if(NOT unpacked_page STREQUAL built_page)
    fail("The manual page in the Debian package is not the one built, ${PAGE}")
  endif()

  # copyright in the machine-readable format, with the whole licence.
  file(READ ${root}/usr/share/doc/pierwsza/copyright copyright)
  file(STRINGS ${LICENSE} licence_lines REGEX "[A-Za-z]")
  list(REMOVE_AT licence_lines 0 1)
  string(FIND "${copyright}" "\nLicense: Expat\n" expat)
  if(NOT copyright MATCHES "^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
      OR NOT copyright MATCHES "\nFiles: \\*\nCopyright: [^\n]+\nLicense: Expat\n" OR expat EQUAL -1)
    fail("copyright is not in Debian's machine-readable format:\n${copyright}")
  endif()
  foreach(line IN LISTS licence_lines)
    string(FIND "${copyright}" "\n ${line}\n" at)
    if(at EQUAL -1)
      fail("copyright lacks the licence's line \"${line}\"")
    endif()
  endforeach()

  # lintian: no error and no warning; its other tags go to the log.
  run_step("lintian" 120 COMMAND ${lintian} --display-info --fail-on error,warning ${deb}
    OUTPUT_VARIABLE tags ERROR_VARIABLE err RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR tags MATCHES "(^|\n)[EW]: ")
    fail("lintian finds fault with ${deb} (exit status ${status}):\n${tags}${err}")
  endif()
  message(STATUS "lintian's informational tags:\n${tags}")

elseif(CHECK STREQUAL "zip")
  file(REMOVE_RECURSE ${WORK})
  make_package(External zip)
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

  # Every entry dated SOURCE_DATE_EPOCH (as zip keeps it: UTC, even
  # seconds), in name order.
  need(zipinfo unzip)
  set(ENV{TZ} UTC)
  run_step("zipinfo -1" 60 COMMAND ${zipinfo} -T -1 ${WORK}/package/${PACKAGE}.zip
    OUTPUT_VARIABLE names COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX REPLACE "\n$" "" names "${names}")
  string(REPLACE "\n" ";" names "${names}")
  expect_name_order("The zip" ${names})
  run_step("zipinfo -s" 60 COMMAND ${zipinfo} -T -s ${WORK}/package/${PACKAGE}.zip
    OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
  epoch_times("%Y%m%d.%H%M%S" times)
  list(JOIN times "|" times)
  string(REGEX MATCHALL "[^\n]* ${PACKAGE}/[^\n]*" entries "${listing}")
  foreach(entry IN LISTS entries)
    if(NOT entry MATCHES " (${times}) ${PACKAGE}/")
      fail("The zip holds an entry not dated SOURCE_DATE_EPOCH (${EPOCH}):\n  ${entry}")
    endif()
  endforeach()

  # The version resource as windres reads it back from the file, Polish
  # letters as UTF-16 code units: \x015b is ś.
  run_step("windres, reading the version resource" 60 COMMAND ${RC} -i ${folder}/pierwsza.exe
    -O rc OUTPUT_VARIABLE resource COMMAND_ERROR_IS_FATAL ANY)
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

elseif(CHECK STREQUAL "msi")
  include(${CMAKE_CURRENT_LIST_DIR}/check_msi.cmake)

elseif(CHECK STREQUAL "manual")
  find_program(GROFF groff)
  if(NOT GROFF)
    fail("groff is missing, so the manual page cannot be checked "
      "(Debian: apt-get install groff-base)")
  endif()
  # groff's own output device, and the two that man uses on a terminal.
  foreach(device "" -Tutf8 -Tascii)
    run_step("groff ${device}" 60 COMMAND ${GROFF} -k -man -ww -z ${device} ${PAGE}
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
    if(NOT status EQUAL 0 OR NOT err STREQUAL "")
      fail("groff ${device} warns about ${PAGE}:\n${err}")
    endif()
  endforeach()

else()
  fail("unknown CHECK \"${CHECK}\"")
endif()
