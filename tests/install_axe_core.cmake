# Installs the npm package axe-core, at the version the catalog browser test
# names, into DIR (DIR/node_modules/axe-core/axe.min.js), unless it is there.
# Where npm is missing or cannot reach its registry, it says so and leaves the
# browser test to skip, or to fail under CI=true.
# usage: cmake -DDIR=... -DVERSION=... -P install_axe_core.cmake
set(AXE "${DIR}/node_modules/axe-core/axe.min.js")
set(PACKAGE "${DIR}/node_modules/axe-core/package.json")
if(EXISTS "${PACKAGE}")
  file(READ "${PACKAGE}" manifest)
  string(JSON installed ERROR_VARIABLE no_version GET "${manifest}" version)
  if(EXISTS "${AXE}" AND installed STREQUAL VERSION)
    message(STATUS "axe-core ${VERSION} is in ${DIR}")
    return()
  endif()
endif()
find_program(NPM npm)
if(NOT NPM)
  message(WARNING "npm is missing: axe-core ${VERSION} cannot be installed")
  return()
endif()
file(MAKE_DIRECTORY "${DIR}")
execute_process(COMMAND "${NPM}" install --prefix "${DIR}" --no-save --no-audit --no-fund
    "axe-core@${VERSION}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(WARNING "npm install axe-core@${VERSION} failed")
endif()
