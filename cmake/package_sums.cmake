# Lists the packages cpack made in SHA256SUMS beside them, in the format of
# sha256sum, so that `sha256sum -c SHA256SUMS` checks a download. CPack runs
# this after each generator (CPACK_POST_BUILD_SCRIPTS): the entries of the
# packages just made replace their old ones; those of packages no longer in
# the folder are dropped.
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
