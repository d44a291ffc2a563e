# Run at installation (install(CODE)): splits the debug symbols of the
# built file BUILT off as Debian's packages do.
#   PART stripped: the installed copy INSTALLED is stripped and links to
#                  the symbols by name and checksum
#   PART symbols:  the symbols are installed where gdb looks for them by
#                  the file's build ID: PREFIX/lib/debug/.build-id/NN/REST.debug
# OBJCOPY and READELF name the tools, SYMBOLS the file in the build tree
# that holds the symbols.
execute_process(COMMAND ${OBJCOPY} --only-keep-debug ${BUILT} ${SYMBOLS} COMMAND_ERROR_IS_FATAL ANY)
if(PART STREQUAL "stripped")
	execute_process(COMMAND ${OBJCOPY} --strip-unneeded --remove-section=.comment
		--add-gnu-debuglink=${SYMBOLS} ${INSTALLED} COMMAND_ERROR_IS_FATAL ANY)
	return()
endif()

execute_process(COMMAND ${READELF} -n ${BUILT} OUTPUT_VARIABLE notes COMMAND_ERROR_IS_FATAL ANY)
if(NOT notes MATCHES "Build ID: ([0-9a-f][0-9a-f])([0-9a-f]+)")
	message(FATAL_ERROR "${BUILT} has no build ID, by which gdb would find its debug symbols")
endif()
# (file(INSTALL) puts DESTDIR in front)
set(dir "${CMAKE_INSTALL_PREFIX}/lib/debug/.build-id/${CMAKE_MATCH_1}")
file(INSTALL ${SYMBOLS} DESTINATION ${dir} RENAME ${CMAKE_MATCH_2}.debug
	PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
