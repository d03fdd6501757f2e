# Runs after each generator (CPACK_POST_BUILD_SCRIPTS of release.cmake),
# on the packages it made, before CPack copies them out.
include(${CMAKE_CURRENT_LIST_DIR}/scripts.cmake)

# CPack's DEB generator gives each member of the ar archive (debian-binary,
# control.tar.gz, data.tar.gz) the mode its file got from the umask of
# whoever ran cpack; Debian's own tools write 100644. The mode fields are
# rewritten in place: the packages then differ in no byte between umasks.
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  if(NOT file MATCHES "\\.deb$")
    continue()
  endif()
  file(SIZE ${file} size)
  file(WRITE ${file}.mode "100644  ")
  set(offset 8) # after "!<arch>\n"
  while(offset LESS size)
    # name 16, time 12, owner 6, group 6, mode 8, size 10, "`\n" 2
    file(READ ${file} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 magic)
    if(NOT magic STREQUAL "`\n")
      message(FATAL_ERROR "${file} has no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    if(NOT mode STREQUAL "100644  ")
      math(EXPR at "${offset} + 40")
      run_step("dd, rewriting a mode field" 60 COMMAND dd of=${file} bs=1 seek=${at}
        conv=notrunc status=none INPUT_FILE ${file}.mode)
    endif()
    math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
  endwhile()
  file(REMOVE ${file}.mode)
endforeach()

# Lists the packages cpack made in SHA256SUMS beside them, in the format of
# sha256sum, so that `sha256sum -c SHA256SUMS` checks a download: the
# entries of the packages just made replace their old ones; those of
# packages no longer in the folder are dropped.
set(sums ${CPACK_PACKAGE_DIRECTORY}/SHA256SUMS)
set(lines "")
if(EXISTS ${sums})
  file(STRINGS ${sums} old)
  foreach(line IN LISTS old)
    if(line MATCHES "^[0-9a-f]+  (.+)$" AND EXISTS ${CPACK_PACKAGE_DIRECTORY}/${CMAKE_MATCH_1})
      list(APPEND lines "${CMAKE_MATCH_1}|${line}")
    endif()
  endforeach()
endif()
foreach(file IN LISTS CPACK_PACKAGE_FILES)
  get_filename_component(name ${file} NAME)
  # The External generator's description of the staged files, which it
  # writes beside the packages for a packaging tool of one's own, is no
  # package (and it names the build folder).
  if(name MATCHES "\\.json$")
    continue()
  endif()
  file(SHA256 ${file} hash)
  list(FILTER lines EXCLUDE REGEX "^${name}\\|")
  list(APPEND lines "${name}|${hash}  ${name}")
endforeach()
list(SORT lines)
list(TRANSFORM lines REPLACE "^[^|]*\\|" "")
list(JOIN lines "\n" lines)
file(WRITE ${sums} "${lines}\n")
