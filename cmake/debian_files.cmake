# Run by CPack once it has installed the files to be packaged, before it packs
# them: the Debian package gets its copyright file in place of LICENSE, its
# changelog, its manual page and changelog compressed, and its program without
# the notes that strip leaves in, as Debian's policy asks. The other packages
# are left as they are.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(root ${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX})
set(doc ${root}/${CPACK_CDLISTPAGE_DOCDIR})
execute_process(COMMAND ${CPACK_OBJCOPY_EXECUTABLE} --remove-section=.comment
  --remove-section=.note ${root}/${CPACK_CDLISTPAGE_BINDIR}/cdlistpage COMMAND_ERROR_IS_FATAL ANY)
file(REMOVE ${doc}/LICENSE)
file(COPY ${CPACK_CDLISTPAGE_DEBIAN_FILES}/copyright ${CPACK_CDLISTPAGE_DEBIAN_FILES}/changelog
  DESTINATION ${doc})
foreach(file IN ITEMS ${doc}/changelog ${root}/${CPACK_CDLISTPAGE_MANDIR}/man1/cdlistpage.1)
  execute_process(COMMAND gzip -9nf ${file} COMMAND_ERROR_IS_FATAL ANY)
endforeach()
