# What `cmake --install` puts where. On Linux and other Unix systems, the
# usual tree (GNUInstallDirs): the program, its manual page, the bash
# completion and the documents. For Windows, one flat folder, as unpacked from
# the zip: the program with the README, the licence and the examples beside
# it, the texts named .txt so that a double click opens them.
include(GNUInstallDirs)

set(EXAMPLE_LISTINGS
  examples/cd-listing.txt examples/dos-mode.txt examples/french.txt examples/iso-dates.txt
  examples/windows-xp-us.txt examples/windows10-german.txt examples/windows98-german.txt
  examples/windows98-us.txt)

if(WIN32)
  install(TARGETS cdlistpage RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION . RENAME README.txt)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES ${EXAMPLE_LISTINGS} DESTINATION examples)
else()
  install(TARGETS cdlistpage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cdlistpage.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES completion/cdlistpage.bash
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME cdlistpage)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(FILES ${EXAMPLE_LISTINGS} DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
endif()
