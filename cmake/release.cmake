# What users get: the program with its version resource on Windows, its
# manual page and licence, the install rules and packages, and tests that
# check each package holds what it claims.
include(GNUInstallDirs)

if(WIN32)
  # Explorer's Properties show the version resource: what the file is, and
  # the version of project().
  enable_language(RC)
  configure_file(src/dialogue/pierwsza.rc.in pierwsza.rc @ONLY)
  target_sources(pierwsza PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/pierwsza.rc)

  # A folder to unpack anywhere: the program and two texts with CRLF line
  # ends, as Windows text files have.
  configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  configure_file(doc/CZYTAJ.txt.in CZYTAJ.txt @ONLY NEWLINE_STYLE CRLF)
  install(TARGETS pierwsza RUNTIME DESTINATION .)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/LICENSE.txt ${CMAKE_CURRENT_BINARY_DIR}/CZYTAJ.txt
    DESTINATION .)
else()
  configure_file(doc/pierwsza.1.in pierwsza.1 @ONLY)
  install(TARGETS pierwsza RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/pierwsza.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# Packages: cpack -G ZIP in the Windows build, cpack -G TGZ elsewhere; each
# unpacks into one folder named for the package.
set(CPACK_PACKAGE_VENDOR "the pierwsza authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME win64)
else()
  set(CPACK_GENERATOR TGZ)
  string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" CPACK_SYSTEM_NAME)
endif()
set(package ${PROJECT_NAME}-${PROJECT_VERSION}-${CPACK_SYSTEM_NAME})
set(CPACK_PACKAGE_FILE_NAME ${package})
include(CPack)

# The install and the packages as a user gets them. Instrumented builds are
# not what users get, so they skip these.
if(BUILD_TESTING AND NOT PIERWSZA_SANITIZE AND NOT PIERWSZA_FUZZ)
  set(check ${CMAKE_COMMAND} -D BUILD_DIR=${CMAKE_BINARY_DIR} -D CPACK=${CMAKE_CPACK_COMMAND}
    -D PACKAGE=${package})
  set(script ${PROJECT_SOURCE_DIR}/cmake/check_release.cmake)
  if(WIN32 AND NOT CMAKE_RC_COMPILER MATCHES "windres")
    message(STATUS "Skipping the check of the zip: it reads the version resource back with windres")
  elseif(WIN32)
    add_test(NAME release.zip COMMAND ${check} -D CHECK=zip -D WORK=${CMAKE_BINARY_DIR}/release-zip
      -D EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR} -D RC=${CMAKE_RC_COMPILER}
      -D VERSION=${PROJECT_VERSION} -P ${script})
  else()
    add_test(NAME release.tgz COMMAND ${check} -D CHECK=tgz -D WORK=${CMAKE_BINARY_DIR}/release-tgz
      -D BINDIR=${CMAKE_INSTALL_BINDIR} -D MANDIR=${CMAKE_INSTALL_MANDIR}
      -D DOCDIR=${CMAKE_INSTALL_DOCDIR} -D "EMULATOR=${CMAKE_CROSSCOMPILING_EMULATOR}" -P ${script})
    add_test(NAME release.manual COMMAND ${check} -D CHECK=manual
      -D PAGE=${CMAKE_CURRENT_BINARY_DIR}/pierwsza.1 -P ${script})
  endif()
endif()
