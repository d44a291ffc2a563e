# cpack -G DEB: the installation as two Debian packages, 'vireon' (the
# runtime part) and 'vireon-dev' (the development part), made to pass
# lintian: stripped, with copyright files and changelogs, the shared
# libraries registered through an ldconfig trigger and a shlibs file.
# Configure with the prefix /usr ('cmake --preset package') for the
# multiarch library directory.

# every package's documentation directory holds a copyright file and a
# Debian changelog
# Configured for the packages (VIREON_PACKAGE, as the package preset
# does), every tool they need is required: a package without its man page
# or dependencies is no package.
if(VIREON_PACKAGE)
	set(why "the Debian packages need it")
	vireon_require_program(VIREON_HELP2MAN help2man "${why} for the man page of ombrel-run" --package)
	vireon_require_program(VIREON_GZIP gzip "${why} to compress the man page and changelogs" --package)
	vireon_require_program(VIREON_FILE file "${why} to find the packaged programs and libraries" --package)
	vireon_require_program(VIREON_DPKG_SHLIBDEPS dpkg-shlibdeps "${why} for the packages' dependencies" --package)
	vireon_require_program(CMAKE_OBJCOPY objcopy "${why} to split off the debug symbols" --package)
	vireon_require_program(CMAKE_READELF readelf "${why} to find the build IDs of the debug symbols" --package)
endif()

string(TIMESTAMP debian_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(debian_maintainer "the vireon developers <vireon@vireon.example.org>")
find_program(VIREON_GZIP gzip)
foreach(package vireon vireon-dev vireon-dbgsym)
	set(doc_out ${PROJECT_BINARY_DIR}/debian/${package})
	configure_file(cmake/debian/changelog.in ${doc_out}/changelog @ONLY)
	execute_process(COMMAND ${VIREON_GZIP} -9nf ${doc_out}/changelog)
	configure_file(cmake/debian/copyright ${doc_out}/copyright COPYONLY)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/debian/vireon/copyright ${PROJECT_BINARY_DIR}/debian/vireon/changelog.gz
	DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireon COMPONENT runtime)
install(FILES ${PROJECT_BINARY_DIR}/debian/vireon-dev/copyright ${PROJECT_BINARY_DIR}/debian/vireon-dev/changelog.gz
	DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireon-dev COMPONENT development)
install(FILES ${PROJECT_BINARY_DIR}/debian/vireon-dbgsym/copyright ${PROJECT_BINARY_DIR}/debian/vireon-dbgsym/changelog.gz
	DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireon-dbgsym COMPONENT symbols)

set(CPACK_PACKAGE_NAME vireon)
set(CPACK_PACKAGE_VENDOR "the vireon developers")
# each package's description begins with its synopsis; CPack would put a
# CPACK_PACKAGE_DESCRIPTION_SUMMARY in front of both
set(summary "Starts Qt applications as components of the Ombrel framework")
set(CPACK_PACKAGE_CONTACT "${debian_maintainer}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# Configured for the packages, the programs and libraries are stripped
# and their debug symbols go to vireon-dbgsym (debug_symbols.cmake);
# otherwise cpack just strips them.
set(CPACK_COMPONENTS_ALL runtime development)
if(VIREON_PACKAGE)
	include(cmake/debug_symbols.cmake)
	list(APPEND CPACK_COMPONENTS_ALL symbols)
else()
	set(CPACK_STRIP_FILES ON)
endif()

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME vireon)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
# --isolate runs a component in bubblewrap's sandbox
set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS bubblewrap)
# the control files' modes are the policy's, whatever the source tree's
# (a release tarball's files may be group-writable)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# ldconfig runs through the trigger; the scripts CPack would write to
# call it are replaced by ones that do nothing
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA
	${PROJECT_SOURCE_DIR}/cmake/debian/triggers
	${PROJECT_SOURCE_DIR}/cmake/debian/postinst
	${PROJECT_SOURCE_DIR}/cmake/debian/postrm)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "${summary}
vireon.lib.so starts a Qt application built as a component of the
Ombrel framework: it turns the component's XML configuration into argc,
argv and environ and calls the application's main. This package holds
the library, the framework's host platform and the launcher ombrel-run,
which starts a component on Linux as the framework would and checks
configurations.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME vireon-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "vireon (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "Starts Qt applications as Ombrel components - development files
The headers, the CMake package with vireon_add_component() and
vireon_add_component_test(), and the pkg-config file needed to build
components and platform plug-ins for vireon.lib.so.")

set(CPACK_DEBIAN_SYMBOLS_PACKAGE_NAME vireon-dbgsym)
set(CPACK_DEBIAN_SYMBOLS_PACKAGE_SECTION debug)
set(CPACK_DEBIAN_SYMBOLS_PACKAGE_DEPENDS "vireon (= ${PROJECT_VERSION})")
set(CPACK_COMPONENT_SYMBOLS_DESCRIPTION "debug symbols for vireon
The debug symbols of vireon.lib.so, the host platform, ombrel-run and
the example component, where gdb finds them by the files' build IDs.")

include(CPack)
