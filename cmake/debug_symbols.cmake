# The packages' programs and libraries are stripped, each with a link to
# its debug symbols, which the package vireon-dbgsym (the install
# component 'symbols') holds where gdb finds them by build ID.
function(vireon_split_debug target destination)
	set(symbols ${PROJECT_BINARY_DIR}/debug-symbols/$<TARGET_FILE_NAME:${target}>.debug)
	set(common "set(OBJCOPY [[${CMAKE_OBJCOPY}]])\nset(READELF [[${CMAKE_READELF}]])
set(BUILT [[$<TARGET_FILE:${target}>]])\nset(SYMBOLS [[${symbols}]])\n")
	set(script ${PROJECT_SOURCE_DIR}/cmake/split_debug.cmake)
	set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/$<TARGET_FILE_NAME:${target}>")
	install(CODE "${common}set(PART stripped)\nset(INSTALLED \"${installed}\")\ninclude([[${script}]])"
		COMPONENT runtime)
	install(CODE "${common}set(PART symbols)\ninclude([[${script}]])" COMPONENT symbols)
endfunction()

file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/debug-symbols)
vireon_split_debug(vireon ${CMAKE_INSTALL_LIBDIR})
vireon_split_debug(ombrel_platform ${CMAKE_INSTALL_LIBDIR})
vireon_split_debug(ombrel-run ${CMAKE_INSTALL_BINDIR})
vireon_split_debug(hello ${CMAKE_INSTALL_LIBDIR}/vireon/examples)
