# The installer under Wine (CHECK=msi of check_release.cmake, which defines
# need, check_answers, expect_files and make_package, and includes fail and
# entries_under): a silent install, the program, its shortcut and its entry
# in the list of installed programs; a newer version over it; a silent
# uninstall that leaves nothing.

need(wine wine)
need(wineboot wine)
need(wineserver wine)
# A prefix of the check's own, made afresh: nothing installed before. What
# Wine reports as an error (its err channel) comes out with a step that
# fails or stalls; the rest of its messages stay off. A stalled step stops
# the prefix's server, and with it the programs it started in sessions of
# their own.
set(ENV{WINEPREFIX} ${WINEPREFIX})
set(ENV{WINEDEBUG} -all,err+all)
set(STOP_ON_STALL ${wineserver} --kill)
# Wine's winemenubuilder would copy every Start-menu shortcut into the
# desktop menus of the machine running the check; it stays off.
set(ENV{WINEDLLOVERRIDES} "winemenubuilder.exe=d")
set(drive ${WINEPREFIX}/drive_c)
set(folder "${drive}/Program Files/pierwsza")
set(shortcut_name "Pierwsza – sprawdzanie liczb pierwszych.lnk")
set(uninstall_key "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall")

# Waits until every program of the prefix has ended, so that the next step
# sees all that they did.
function(wait_for_prefix)
  run_step("the end of the prefix's programs (wineserver --wait)" 60
    COMMAND ${wineserver} --wait)
endfunction()

# Runs a program under Wine, then waits for the prefix; its failure fails
# the check.
function(wine_run what)
  run_step("${what}" 180 COMMAND ${wine} ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out
    ERROR_VARIABLE out)
  wait_for_prefix()
  if(NOT status EQUAL 0)
    fail("${what} failed (exit status ${status}):\n${out}")
  endif()
endfunction()


# The values of a registry key as "name=value", or "missing".
function(registry key result)
  run_step("reg query ${key}" 60 COMMAND ${wine} reg query "${key}" RESULT_VARIABLE status
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    set(${result} missing PARENT_SCOPE)
    return()
  endif()
  # A value ending in a backslash would escape the list's next separator.
  string(REPLACE "\r" "" out "${out}")
  string(REPLACE "\\" "/" out "${out}")
  string(REGEX MATCHALL "\n    [^\n]+" lines "${out}")
  set(values "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^\n    ([^ ]+) +REG_[A-Z_]+ +(.*)$")
      list(APPEND values "${CMAKE_MATCH_1}=${CMAKE_MATCH_2}")
    endif()
  endforeach()
  set(${result} "${values}" PARENT_SCOPE)
endfunction()

function(expect_registered code version)
  registry("${uninstall_key}\\{${code}}" values)
  foreach(value "DisplayName=pierwsza" "DisplayVersion=${version}"
      "Publisher=Autorzy programu pierwsza")
    if(NOT value IN_LIST values)
      list(JOIN values "\n  " values)
      fail("The list of installed programs lacks ${value} for {${code}}:\n  ${values}")
    endif()
  endforeach()
endfunction()

function(expect_unregistered code)
  registry("${uninstall_key}\\{${code}}" values)
  if(NOT values STREQUAL "missing")
    list(JOIN values "\n  " values)
    fail("{${code}} is still in the list of installed programs:\n  ${values}")
  endif()
endfunction()

# Little-endian unsigned numbers and NUL-terminated strings from the hex
# digits of a file.
function(hex_number hex offset size result)
  math(EXPR position "(${offset}) * 2")
  math(EXPR length "${size} * 2")
  string(SUBSTRING "${hex}" ${position} ${length} digits)
  string(REGEX MATCHALL ".." bytes "${digits}")
  list(REVERSE bytes)
  list(JOIN bytes "" digits)
  math(EXPR value "0x${digits}")
  set(${result} ${value} PARENT_SCOPE)
endfunction()

# unit is 1 for 8-bit characters, 2 for UTF-16 (ASCII only); the string ends
# after count characters or at a NUL (count -1: at the NUL only).
function(hex_string hex offset unit count result)
  set(text "")
  math(EXPR position "${offset}")
  set(index 0)
  while(NOT index EQUAL count)
    hex_number("${hex}" ${position} ${unit} code)
    # Wine counts the terminating NUL of the string data in too.
    if(code EQUAL 0)
      break()
    endif()
    if(code GREATER 127)
      fail("The shortcut holds a character beyond ASCII (${code}) where a path was expected")
    endif()
    string(ASCII ${code} char)
    string(APPEND text "${char}")
    math(EXPR position "${position} + ${unit}")
    math(EXPR index "${index} + 1")
  endwhile()
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

# Reads a shell link (.lnk; [MS-SHLLINK]): the path of its target from the
# LinkInfo structure, and its working folder from the string data.
function(read_shortcut lnk target_result folder_result)
  file(READ ${lnk} hex HEX)
  string(SUBSTRING "${hex}" 0 40 header)
  if(NOT header STREQUAL "4c0000000114020000000000c000000000000046")
    fail("${lnk} is no shell link: it starts ${header}")
  endif()
  hex_number("${hex}" 20 4 flags)
  set(offset 76)
  math(EXPR has_id_list "${flags} & 0x1")
  math(EXPR has_link_info "${flags} & 0x2")
  math(EXPR unicode "${flags} & 0x80")
  if(has_id_list)
    hex_number("${hex}" ${offset} 2 size)
    math(EXPR offset "${offset} + 2 + ${size}")
  endif()
  if(NOT has_link_info)
    fail("${lnk} has no LinkInfo, so no path of its target")
  endif()
  hex_number("${hex}" ${offset} 4 info_size)
  hex_number("${hex}" "${offset} + 8" 4 info_flags)
  math(EXPR local "${info_flags} & 0x1")
  if(NOT local)
    fail("${lnk} has no local path of its target")
  endif()
  hex_number("${hex}" "${offset} + 16" 4 base_offset)
  hex_number("${hex}" "${offset} + 24" 4 suffix_offset)
  hex_string("${hex}" "${offset} + ${base_offset}" 1 -1 base)
  hex_string("${hex}" "${offset} + ${suffix_offset}" 1 -1 suffix)
  set(${target_result} "${base}${suffix}" PARENT_SCOPE)

  # The string data that follow: the name (description), relative path,
  # working folder, in that order when present.
  math(EXPR offset "${offset} + ${info_size}")
  set(unit 1)
  if(unicode)
    set(unit 2)
  endif()
  set(folder "")
  foreach(bit 0x4 0x8 0x10)
    math(EXPR present "${flags} & ${bit}")
    if(present)
      hex_number("${hex}" ${offset} 2 count)
      if(bit EQUAL 0x10)
        hex_string("${hex}" "${offset} + 2" ${unit} ${count} folder)
      endif()
      math(EXPR offset "${offset} + 2 + ${count} * ${unit}")
    endif()
  endforeach()
  set(${folder_result} "${folder}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${WORK} ${WINEPREFIX})
make_package(External msi)
set(msi ${WORK}/package/${PACKAGE}.msi)
set(staged ${WORK}/package/_CPack_Packages/win64/External/tree/${PACKAGE})
run_step("making the prefix (wineboot --init)" 120 COMMAND ${wineboot} --init
  OUTPUT_VARIABLE out ERROR_VARIABLE out)
wait_for_prefix()
entries_under(${drive} before)

# A silent install: the three files as the package holds them, the program
# answering from there, its shortcut, its entry in the installed programs.
wine_run("msiexec /i ${msi} /qn" msiexec /i ${msi} /qn)
expect_files(${folder} pierwsza.exe LICENSE.txt CZYTAJ.txt)
foreach(name pierwsza.exe LICENSE.txt CZYTAJ.txt)
  file(SHA256 ${staged}/${name} packed)
  file(SHA256 ${folder}/${name} installed)
  if(NOT packed STREQUAL installed)
    fail("${folder}/${name} is not the file the package holds")
  endif()
endforeach()
check_answers(${WORK} ${wine} ${folder}/pierwsza.exe)
expect_registered(${PRODUCT_CODE} ${VERSION})

# The shortcut: Wine puts the shortcuts of a per-machine install in the
# user's Start menu; Windows puts them in the one of all users.
entries_under(${drive} installed)
set(shortcuts ${installed})
list(FILTER shortcuts INCLUDE REGEX "/Start Menu/Programs/${shortcut_name}$")
list(LENGTH shortcuts count)
if(NOT count EQUAL 1)
  fail("Not one Start-menu shortcut named ${shortcut_name} but ${count}: ${shortcuts}")
endif()
read_shortcut("${drive}/${shortcuts}" target working_folder)
set(expected_target "C:\\Program Files\\pierwsza\\pierwsza.exe")
if(NOT target STREQUAL expected_target)
  fail("The shortcut starts \"${target}\", not ${expected_target}")
endif()
if(NOT working_folder MATCHES "^C:\\\\Program Files\\\\pierwsza\\\\?$")
  fail("The shortcut starts the program in \"${working_folder}\", not in its own folder")
endif()

# A newer version, of the same files, replaces this one: its own product
# code, the same upgrade code.
string(REGEX MATCH "^([0-9]+\\.[0-9]+\\.)([0-9]+)$" ignored "${VERSION}")
math(EXPR patch "${CMAKE_MATCH_2} + 1")
set(newer_version "${CMAKE_MATCH_1}${patch}")
string(UUID newer_code NAMESPACE ${UUID_NAMESPACE} NAME "product ${newer_version}" TYPE SHA1 UPPER)
run_step("making the installer of version ${newer_version}" 300 COMMAND ${CMAKE_COMMAND}
  -D STAGE=${staged} -D VERSION=${newer_version} -D PRODUCT_CODE=${newer_code} -D EPOCH=${EPOCH}
  -D WXS=${WXS} -D UUID_NAMESPACE=${UUID_NAMESPACE} -D OUTPUT=${WORK}/newer.msi
  -P ${CMAKE_CURRENT_LIST_DIR}/package.cmake COMMAND_ERROR_IS_FATAL ANY)
wine_run("msiexec /i newer.msi /qn" msiexec /i ${WORK}/newer.msi /qn)
expect_unregistered(${PRODUCT_CODE})
expect_registered(${newer_code} ${newer_version})
# The same files and shortcut as before; Windows Installer's cached copy
# of the package (C:\windows\Installer\<random>.msi) is the newer one's.
entries_under(${drive} upgraded)
list(FILTER installed EXCLUDE REGEX "^windows/Installer/.")
list(FILTER upgraded EXCLUDE REGEX "^windows/Installer/.")
if(NOT upgraded STREQUAL installed)
  set(added ${upgraded})
  list(REMOVE_ITEM added ${installed})
  set(removed ${installed})
  list(REMOVE_ITEM removed ${upgraded})
  list(JOIN added "\n  " added)
  list(JOIN removed "\n  " removed)
  fail("The upgrade added on drive C:\n  ${added}\nand took away\n  ${removed}")
endif()

# The older version does not install over the newer one.
run_step("msiexec /i ${PACKAGE}.msi /qn, over the newer version" 180
  COMMAND ${wine} msiexec /i ${msi} /qn RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
wait_for_prefix()
if(status EQUAL 0)
  fail("Version ${VERSION} installed over the newer ${newer_version}")
endif()
expect_unregistered(${PRODUCT_CODE})
expect_registered(${newer_code} ${newer_version})

# A silent uninstall leaves nothing: no file, no entry, no registry key.
# Windows Installer's own cache folder, C:\windows\Installer, which the
# first install made, stays, empty, as it does on Windows.
wine_run("msiexec /x newer.msi /qn" msiexec /x ${WORK}/newer.msi /qn)
expect_unregistered(${newer_code})
registry("HKLM\\Software\\pierwsza" values)
if(NOT values STREQUAL "missing")
  fail("HKLM\\Software\\pierwsza is left after the uninstall: ${values}")
endif()
entries_under(${drive} after)
set(left ${after})
list(REMOVE_ITEM left ${before} windows/Installer/)
set(gone ${before})
list(REMOVE_ITEM gone ${after})
if(left OR gone)
  list(JOIN left "\n  " left)
  list(JOIN gone "\n  " gone)
  fail("The uninstall left on drive C:\n  ${left}\nand took away\n  ${gone}")
endif()
file(GLOB cache ${drive}/windows/Installer/*)
if(cache)
  fail("The uninstall left Windows Installer's copy of the package: ${cache}")
endif()
run_step("stopping the prefix's server" 30 COMMAND ${wineserver} --kill)
