# What users get: the program with its version resource on Windows, its
# manual page and licence, the install rules and packages, and tests that
# check each package holds what it claims.
include(GNUInstallDirs)

# Folders the install makes are open to read, whatever the umask of whoever
# builds: packages must not depend on it.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(PIERWSZA_MAINTAINER "Autorzy programu pierwsza <pierwsza@example.org>" CACHE STRING
  "Maintainer of the Debian package: name <e-mail>")

if(WIN32)
  # Explorer's Properties show the version resource: what the file is, and
  # the version of project().
  enable_language(RC)
  configure_file(src/dialogue/pierwsza.rc.in pierwsza.rc @ONLY)
  target_sources(pierwsza PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/pierwsza.rc)

  # A folder to unpack anywhere: the program and two texts with CRLF line
  # ends, as Windows text files have. The installer installs the same three.
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(doc/CZYTAJ.txt.in CZYTAJ.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS pierwsza RUNTIME DESTINATION . COMPONENT program)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/CZYTAJ.txt
    DESTINATION . COMPONENT program)
else()
  configure_file(doc/pierwsza.1.in pierwsza.1 @ONLY)
  install(TARGETS pierwsza RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pierwsza.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
    COMPONENT manual)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT manual)

  # The Debian package holds the manual page and its texts as Debian installs
  # them, compressed without a name or time in the gzip header; only the
  # package asks for these (they are left out of a plain install). The
  # project packages itself, so the package is what Debian calls native: its
  # version is the program's, with no Debian revision, and its changelog is
  # changelog.gz (changelog.Debian.gz belongs to a package made from someone
  # else's release).
  set(debian ${CMAKE_CURRENT_BINARY_DIR}/debian)
  set(ENV{SOURCE_DATE_EPOCH} ${PIERWSZA_SOURCE_DATE_EPOCH})
  string(TIMESTAMP changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(packaging/debian-changelog.in ${debian}/in/changelog @ONLY)

  # copyright in Debian's machine-readable format
  # (https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/),
  # its licence text taken from LICENSE, whose MIT text Debian calls Expat.
  file(READ LICENSE licence)
  if(NOT licence MATCHES "^MIT License\n\nCopyright \\(c\\) ([^\n]+)\n\n(.+[^\n])\n*$")
    message(FATAL_ERROR "LICENSE no longer starts with the MIT title and its copyright notice")
  endif()
  set(holders ${CMAKE_MATCH_1})
  # Each line of the text one space in, an empty line as " .".
  string(REGEX REPLACE "\n\n" "\n.\n" licence "${CMAKE_MATCH_2}")
  string(REPLACE "\n" "\n " licence " ${licence}")
  file(CONFIGURE OUTPUT ${debian}/copyright CONTENT [[
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: pierwsza

Files: *
Copyright: @holders@
License: Expat
@licence@
]] @ONLY)

  find_program(GZIP gzip)
  if(GZIP)
    set(compressed ${debian}/pierwsza.1.gz ${debian}/changelog.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_CURRENT_BINARY_DIR}/pierwsza.1
        ${debian}/in/changelog ${debian}
      COMMAND ${GZIP} -9nf ${debian}/pierwsza.1 ${debian}/changelog
      DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/pierwsza.1 ${debian}/in/changelog
      COMMENT "Compressing the manual page and changelog for the Debian package" VERBATIM)
    add_custom_target(debian_files ALL DEPENDS ${compressed})
    install(FILES ${debian}/pierwsza.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
      COMPONENT debian EXCLUDE_FROM_ALL)
    install(FILES ${debian}/copyright ${debian}/changelog.gz
      DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
    # The program as Debian's dh_strip leaves it: no symbols, no compiler
    # notes. The package installs the program first (package_options.cmake).
    install(CODE "
      set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pierwsza\")
      if(EXISTS \${program})
        execute_process(COMMAND ${CMAKE_STRIP} --remove-section=.comment --remove-section=.note
          --strip-unneeded \${program} COMMAND_ERROR_IS_FATAL ANY)
      endif()" COMPONENT debian EXCLUDE_FROM_ALL)
  endif()
endif()

# Packages. `cpack` with no -G makes every package of the build:
#   Linux:   pierwsza-VERSION-linux-ARCH.tar.gz and, built natively, the
#            Debian package;
#   Windows: pierwsza-VERSION-win64.zip and pierwsza-VERSION-win64.msi;
# and a SHA256SUMS beside them. The archives and the installer are made by
# cmake/package.cmake (CPack's External generator hands it the staged
# files): CPack's own TGZ and ZIP list files in the order the file system
# returns them, which differs between machines. The Debian package is
# CPack's; package_options.cmake sets what differs by generator.
set(CPACK_PACKAGE_VENDOR "the pierwsza authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32 AND CMAKE_HOST_WIN32)
  # Built on Windows (with MSVC): CPack's own zip. The reproducible zip and
  # the installer are made on Linux, with tools that Windows lacks.
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_GENERATOR ZIP)
elseif(WIN32)
  set(CPACK_SYSTEM_NAME win64)
  set(CPACK_GENERATOR External)
  set(PIERWSZA_ARCHIVE_COMPONENTS program)
  find_program(WIXL wixl)
  find_program(MSIBUILD msibuild)
  find_program(FAKETIME faketime)
  if(WIXL AND MSIBUILD AND FAKETIME)
    set(CPACK_PIERWSZA_MSI ON)
  else()
    message(STATUS "cpack makes no installer: it needs wixl, msibuild and faketime "
      "(Debian: apt-get install wixl msitools faketime)")
  endif()
else()
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
  set(CPACK_GENERATOR External)
  set(PIERWSZA_ARCHIVE_COMPONENTS "program;manual")
  find_program(DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(CMAKE_CROSSCOMPILING)
    message(STATUS "cpack makes no Debian package in a cross build: dpkg-shlibdeps finds the "
      "libraries a program needs among the Debian packages installed for its target")
  elseif(GZIP AND DPKG_SHLIBDEPS)
    list(APPEND CPACK_GENERATOR DEB)
  else()
    message(STATUS "cpack makes no Debian package: it needs gzip and dpkg-shlibdeps "
      "(Debian: apt-get install gzip dpkg-dev)")
  endif()
endif()
set(package ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_FILE_NAME ${package})
set(CPACK_EXTERNAL_REQUESTED_VERSIONS "1.0")
set(CPACK_EXTERNAL_ENABLE_STAGING ON)
set(CPACK_EXTERNAL_PACKAGE_SCRIPT ${PROJECT_SOURCE_DIR}/cmake/package.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/package_after.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/package_options.cmake)

# The installer's product code changes with the version (a newer version is
# a major upgrade of the older); derived from it, so every build of one
# version agrees. The namespace is this project's own, chosen once.
set(PIERWSZA_UUID_NAMESPACE a1f0006d-8911-49c3-8f7c-4bc51d9adfbd)
string(UUID PIERWSZA_PRODUCT_CODE NAMESPACE ${PIERWSZA_UUID_NAMESPACE}
  NAME "product ${PROJECT_VERSION}" TYPE SHA1 UPPER)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PIERWSZA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# CPack puts CPACK_PACKAGE_DESCRIPTION_SUMMARY first, as the synopsis.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
pierwsza asks for one number per line and answers each with one sentence,
in Polish: whether the number is prime. Every number below 2^64-1 is
answered at once and correctly; a file or pipe of numbers gets one answer
per line.]])
# What cmake/package.cmake needs, handed over through CPackConfig.cmake.
set(CPACK_PIERWSZA_SOURCE_DATE_EPOCH ${PIERWSZA_SOURCE_DATE_EPOCH})
set(CPACK_PIERWSZA_WINDOWS ${WIN32})
set(CPACK_PIERWSZA_WXS ${PROJECT_SOURCE_DIR}/packaging/pierwsza.wxs)
set(CPACK_PIERWSZA_VERSION ${PROJECT_VERSION})
set(CPACK_PIERWSZA_PRODUCT_CODE ${PIERWSZA_PRODUCT_CODE})
set(CPACK_PIERWSZA_UUID_NAMESPACE ${PIERWSZA_UUID_NAMESPACE})
configure_file(cmake/package_options.cmake.in package_options.cmake @ONLY)
include(CPack)

# The install and the packages as a user gets them: tests/check_release.py
# checks each (its docstrings say what each check proves); where one tool's
# verdict is enough, the test is that tool. Instrumented builds are not what
# users get, so they skip these. Each check bounds every program it starts;
# the time-outs below, a few times a check's usual length and above its
# longest bounded step, catch a check that stalls anywhere else.
if(BUILD_TESTING AND NOT PIERWSZA_SANITIZE AND NOT PIERWSZA_FUZZ AND NOT PIERWSZA_COVERAGE)
  find_package(Python3 3.11 COMPONENTS Interpreter)
  if(NOT Python3_FOUND)
    if(PIERWSZA_REQUIRE_TESTS)
      message(FATAL_ERROR "The package checks need Python 3.11 or later "
        "(Debian: apt-get install python3)")
    endif()
    message(STATUS "Skipping the package checks: they need Python 3.11 or later")
    return()
  endif()
  set(check ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/check_release.py)
  # The version stands in project() alone: the pages that tell users and
  # developers about packages speak of VERSION, so a release changes one line.
  if(NOT CMAKE_CROSSCOMPILING)
    add_test(NAME release.version COMMAND sh -c [[grep -nF -e "$0" README.md CONTRIBUTING.md
      test $? = 1]] ${PROJECT_VERSION} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
    set_tests_properties(release.version PROPERTIES TIMEOUT 30)
  endif()
  set(options --build ${CMAKE_BINARY_DIR} --cpack ${CMAKE_CPACK_COMMAND} --package ${package}
    --epoch ${PIERWSZA_SOURCE_DATE_EPOCH})
  set(page ${CMAKE_CURRENT_BINARY_DIR}/pierwsza.1)
  if(WIN32 AND NOT CMAKE_RC_COMPILER MATCHES "windres")
    message(STATUS "Skipping the check of the zip: it reads the version resource back with windres")
  elseif(WIN32)
    add_test(NAME release.zip COMMAND ${check} zip ${options} --work ${CMAKE_BINARY_DIR}/release-zip
      --version ${PROJECT_VERSION} --windres ${CMAKE_RC_COMPILER}
      -- ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(release.zip PROPERTIES TIMEOUT 600)
    # The installer runs under Wine's msiexec, the emulator of the windows
    # preset.
    if(CMAKE_CROSSCOMPILING_EMULATOR MATCHES "wine")
      set(msi_prefix ${CMAKE_BINARY_DIR}/msi-prefix)
      add_test(NAME release.msi COMMAND ${check} msi ${options}
        --work ${CMAKE_BINARY_DIR}/release-msi --version ${PROJECT_VERSION} --cmake ${CMAKE_COMMAND}
        --prefix ${msi_prefix} --product-code ${PIERWSZA_PRODUCT_CODE}
        --uuid-namespace ${PIERWSZA_UUID_NAMESPACE} --wxs ${CPACK_PIERWSZA_WXS}
        --package-script ${CPACK_EXTERNAL_PACKAGE_SCRIPT})
      # However the check ends, even stopped at its time-out, the server of
      # its prefix stops after it, and with it every program of the prefix.
      add_test(NAME release.msi.stop_wine COMMAND ${Python3_EXECUTABLE}
        ${PROJECT_SOURCE_DIR}/scripts/steps.py wine-prefix stop ${msi_prefix})
      set_tests_properties(release.msi PROPERTIES TIMEOUT 1200 FIXTURES_REQUIRED msi_prefix)
      set_tests_properties(release.msi.stop_wine PROPERTIES TIMEOUT 60
        FIXTURES_CLEANUP msi_prefix)
      # Both make packages in the same build folder's _CPack_Packages.
      set_tests_properties(release.zip release.msi PROPERTIES RESOURCE_LOCK cpack)
    else()
      message(STATUS "Skipping the check of the installer: it runs under Wine, "
        "which CMAKE_CROSSCOMPILING_EMULATOR does not name")
    endif()
  else()
    add_test(NAME release.tgz COMMAND ${check} tgz ${options} --work ${CMAKE_BINARY_DIR}/release-tgz
      --cmake ${CMAKE_COMMAND} --bindir ${CMAKE_INSTALL_BINDIR} --mandir ${CMAKE_INSTALL_MANDIR}
      --docdir ${CMAKE_INSTALL_DOCDIR} -- ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(release.tgz PROPERTIES TIMEOUT 600)
    if(NOT CMAKE_CROSSCOMPILING)
      set(deb_work ${CMAKE_BINARY_DIR}/release-deb)
      add_test(NAME release.deb COMMAND ${check} deb ${options} --work ${deb_work}
        --version ${PROJECT_VERSION} --page ${page} --license ${PROJECT_SOURCE_DIR}/LICENSE)
      set_tests_properties(release.deb PROPERTIES TIMEOUT 600 FIXTURES_SETUP deb)
      set_tests_properties(release.tgz release.deb PROPERTIES RESOURCE_LOCK cpack)
      # lintian, on the package release.deb made: no error and no warning;
      # its informational tags go to the log.
      execute_process(COMMAND dpkg --print-architecture OUTPUT_VARIABLE deb_architecture
        OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET TIMEOUT 60)
      add_test(NAME release.deb.lintian COMMAND lintian --display-info --fail-on error,warning
        ${deb_work}/package/pierwsza_${PROJECT_VERSION}_${deb_architecture}.deb)
      set_tests_properties(release.deb.lintian PROPERTIES TIMEOUT 300 FIXTURES_REQUIRED deb)
    endif()
    # The manual page renders without a warning on groff's own device and
    # on the two that man uses on a terminal. groff warns and succeeds, so
    # anything it writes (or a failure) fails the test.
    add_test(NAME release.manual COMMAND sh -c [[
      for device in ps utf8 ascii; do
        { groff -k -man -ww -z -T$device "$0" 2>&1 || echo "exit status $?"; } |
          sed "s/^/groff -T$device: /"
      done]] ${page})
    set_tests_properties(release.manual PROPERTIES TIMEOUT 120 FAIL_REGULAR_EXPRESSION .)
  endif()
endif()
