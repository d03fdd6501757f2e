# FLINT (Debian: libflint-dev), the benchmark's peer: FLINT::FLINT.
find_path(FLINT_INCLUDE_DIR flint/ulong_extras.h)
find_library(FLINT_LIBRARY flint)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(FLINT REQUIRED_VARS FLINT_LIBRARY FLINT_INCLUDE_DIR)

if(FLINT_FOUND AND NOT TARGET FLINT::FLINT)
  add_library(FLINT::FLINT UNKNOWN IMPORTED)
  # Its headers include one another without the flint/ prefix.
  set_target_properties(FLINT::FLINT PROPERTIES
    IMPORTED_LOCATION "${FLINT_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${FLINT_INCLUDE_DIR};${FLINT_INCLUDE_DIR}/flint")
endif()
mark_as_advanced(FLINT_INCLUDE_DIR FLINT_LIBRARY)
