# The packages that `cpack` makes: on Linux a Debian package and a .tar.gz of
# the installed tree; for Windows a zip of the program's folder.
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY ${PROJECT_DESCRIPTION})
file(READ packaging/description.txt CPACK_PACKAGE_DESCRIPTION)
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  string(TOLOWER ${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR} PACKAGE_SYSTEM)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-${PACKAGE_SYSTEM})

  # The Debian package: cdlistpage_VERSION_ARCH.deb, its dependencies found by
  # dpkg-shlibdeps.
  set(CDLISTPAGE_PACKAGE_CONTACT "the cdlistpage authors <cdlistpage@example.org>"
    CACHE STRING "The maintainer of the Debian package: name <address>")
  set(CPACK_PACKAGE_CONTACT ${CDLISTPAGE_PACKAGE_CONTACT})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

  # The Debian package's own documents, made here and added to it by
  # debian_files.cmake: the copyright file, which holds the licence in
  # Debian's format, and the changelog.
  set(DEBIAN_FILES ${PROJECT_BINARY_DIR}/debian)
  file(READ LICENSE LICENSE_TEXT)
  string(REGEX REPLACE "^MIT License\n\n[^\n]*\n\n" "" LICENSE_TEXT "${LICENSE_TEXT}")
  string(REGEX REPLACE "\n$" "" LICENSE_TEXT "${LICENSE_TEXT}")
  string(REGEX REPLACE "\n\n" "\n.\n" LICENSE_TEXT "${LICENSE_TEXT}")
  string(REGEX REPLACE "\n" "\n " LICENSE_TEXT " ${LICENSE_TEXT}")
  string(REGEX REPLACE "^Copyright \\(c\\) " "" COPYRIGHT_HOLDERS "${CDLISTPAGE_COPYRIGHT}")
  string(TIMESTAMP CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
  configure_file(packaging/debian/copyright.in ${DEBIAN_FILES}/copyright @ONLY)
  configure_file(packaging/debian/changelog.in ${DEBIAN_FILES}/changelog @ONLY)
  set(CPACK_CDLISTPAGE_DEBIAN_FILES ${DEBIAN_FILES})
  set(CPACK_CDLISTPAGE_BINDIR ${CMAKE_INSTALL_BINDIR})
  set(CPACK_CDLISTPAGE_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_CDLISTPAGE_MANDIR ${CMAKE_INSTALL_MANDIR})
  set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/debian_files.cmake)
endif()
include(CPack)

# With CDLISTPAGE_WINDOWS_BUILD (the package preset), the Linux build also
# makes the Windows program, cross-built with mingw-w64 in windows/, which the
# preset's second package step packs into the zip.
option(CDLISTPAGE_WINDOWS_BUILD "Build the Windows program in windows/ too, for its zip" OFF)
if(CDLISTPAGE_WINDOWS_BUILD)
  include(ExternalProject)
  ExternalProject_Add(windows_program
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${PROJECT_BINARY_DIR}/windows
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64-x86_64.cmake
      -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DBUILD_TESTING=OFF
      -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
endif()
