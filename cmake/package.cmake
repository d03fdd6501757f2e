# Makes the archives and the Windows installer from the files CPack staged
# (CPACK_EXTERNAL_PACKAGE_SCRIPT of release.cmake), the same bytes from every
# build of one commit: entries in name order, owned by root (0:0), every
# time stamp SOURCE_DATE_EPOCH, modes from the install rules alone.
#   Linux:   PACKAGE.tar.gz (GNU tar, gzip -9n)
#   Windows: PACKAGE.zip (Info-ZIP's zip -X) and PACKAGE.msi (wixl; when
#            release.cmake found wixl, msibuild and faketime)
# Run on its own, it makes one installer from a folder holding the three
# files the zip holds, for the check of an upgrade:
#   cmake -D STAGE=... -D VERSION=... -D PRODUCT_CODE=... -D EPOCH=...
#     -D WXS=... -D UUID_NAMESPACE=... -D OUTPUT=....msi -P package.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/scripts.cmake)

function(need program package)
  find_program(found_${program} ${program})
  if(NOT found_${program})
    fail("${program} is missing, so the packages cannot be made (Debian: apt-get install ${package})")
  endif()
  set(${program} ${found_${program}} PARENT_SCOPE)
endfunction()

# Runs a command in folder as a bounded step, named what; any failure stops
# the packaging with its output.
function(run what folder)
  run_step("${what}" 120 COMMAND ${ARGN} WORKING_DIRECTORY ${folder} OUTPUT_QUIET)
endfunction()


# The installer from the three files in stage. wixl 0.101 writes a random
# package code and the time of the build into the summary information; it
# runs under a clock held at SOURCE_DATE_EPOCH, and msibuild then sets the
# package code, derived from everything the package holds.
function(make_msi stage version product_code epoch wxs namespace output)
  need(wixl wixl)
  need(msibuild msitools)
  need(faketime faketime)
  set(ENV{TZ} UTC)
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
  string(TIMESTAMP clock "%Y-%m-%d %H:%M:%S" UTC)
  set(contents "${version} ${product_code}")
  foreach(name pierwsza.exe LICENSE.txt CZYTAJ.txt)
    file(SHA256 ${stage}/${name} hash)
    string(APPEND contents " ${name} ${hash}")
  endforeach()
  file(SHA256 ${wxs} hash)
  string(APPEND contents " ${hash}")
  string(UUID package_code NAMESPACE ${namespace} NAME "package ${contents}" TYPE SHA1 UPPER)
  # wixl takes the files' paths relative to the folder it runs in.
  run(wixl ${stage} ${faketime} -f ${clock} ${wixl} -a x64 -D Version=${version}
    -D ProductCode=${product_code} -D Stage=. -o ${output} ${wxs})
  # Not through run(): its arguments would split the template "x64;1045" in two.
  run_step("msibuild, setting the summary information" 120 COMMAND ${faketime} -f ${clock}
    ${msibuild} ${output} -s "Sprawdzanie pierwszości liczb naturalnych"
    "Autorzy programu pierwsza" "x64;1045" "{${package_code}}")
endfunction()

if(NOT DEFINED CPACK_TEMPORARY_DIRECTORY)
  make_msi(${STAGE} ${VERSION} ${PRODUCT_CODE} ${EPOCH} ${WXS} ${UUID_NAMESPACE} ${OUTPUT})
  return()
endif()

set(epoch ${CPACK_PIERWSZA_SOURCE_DATE_EPOCH})
set(package ${CPACK_PACKAGE_FILE_NAME})
set(output ${CPACK_TOPLEVEL_DIRECTORY})

# The staged files, one folder per component, copied together into one
# folder named for the package (the folder the archives unpack into); the
# install rules gave them their modes.
set(tree ${output}/tree)
file(REMOVE_RECURSE ${tree})
file(MAKE_DIRECTORY ${tree}/${package})
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  file(GLOB staged LIST_DIRECTORIES true ${CPACK_TEMPORARY_DIRECTORY}/${component}/*)
  file(COPY ${staged} DESTINATION ${tree}/${package})
endforeach()
# Modes as the install rules meant them, whatever the umask: folders and
# programs 755, texts 644.
need(chmod coreutils)
run(chmod ${tree} ${chmod} -R u=rwX,go=rX .)
entries_under(${tree} entries)
need(touch coreutils)
run(touch ${tree} ${touch} -h -d @${epoch} ${entries})

if(CPACK_PIERWSZA_WINDOWS)
  need(zip zip)
  # zip writes times as the local time of day: UTC, whoever builds.
  set(ENV{TZ} UTC)
  list(JOIN entries "\n" names)
  file(WRITE ${output}/zip-entries "${names}\n")
  file(REMOVE ${output}/${package}.zip)
  run_step("zip" 120 COMMAND ${zip} -X -q ${output}/${package}.zip -@
    WORKING_DIRECTORY ${tree} INPUT_FILE ${output}/zip-entries)
  set(CPACK_EXTERNAL_BUILT_PACKAGES ${output}/${package}.zip)
  if(CPACK_PIERWSZA_MSI)
    make_msi(${tree}/${package} ${CPACK_PIERWSZA_VERSION} ${CPACK_PIERWSZA_PRODUCT_CODE} ${epoch}
      ${CPACK_PIERWSZA_WXS} ${CPACK_PIERWSZA_UUID_NAMESPACE} ${output}/${package}.msi)
    list(APPEND CPACK_EXTERNAL_BUILT_PACKAGES ${output}/${package}.msi)
  endif()
else()
  need(tar tar)
  need(gzip gzip)
  run_step("tar | gzip" 120
    COMMAND ${tar} --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner
      --mtime=@${epoch} --no-recursion --file=- ${entries}
    COMMAND ${gzip} -9n
    WORKING_DIRECTORY ${tree} OUTPUT_FILE ${output}/${package}.tar.gz)
  set(CPACK_EXTERNAL_BUILT_PACKAGES ${output}/${package}.tar.gz)
endif()
