# What `cmake --install` puts where. On Linux and other Unix systems, the
# usual tree (GNUInstallDirs): the program, its manual page, the bash
# completion and the documents. For Windows, one flat folder, as unpacked from
# the zip: the program with a user's README, the licence and the examples
# beside it, the texts named .txt so that a double click opens them.
include(GNUInstallDirs)

if(WIN32)
  install(TARGETS cdlistpage RUNTIME DESTINATION .)
  # A user's text, with Windows line ends, that Notepad shows as it should.
  configure_file(packaging/windows/README.txt.in README.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/README.txt DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(DIRECTORY examples/ DESTINATION examples FILES_MATCHING PATTERN "*.txt")
else()
  install(TARGETS cdlistpage RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/cdlistpage.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES completion/cdlistpage.bash
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/bash-completion/completions RENAME cdlistpage)
  install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY examples/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
    FILES_MATCHING PATTERN "*.txt")
endif()
