# cpack -G DEB: the installation as two Debian packages, 'vireon' (the
# runtime part) and 'vireon-dev' (the development part), made to pass
# lintian: stripped, with copyright files and changelogs, the shared
# libraries registered through an ldconfig trigger and a shlibs file.
# Configure with the prefix /usr ('cmake --preset package') for the
# multiarch library directory.

# every package's documentation directory holds a copyright file and a
# Debian changelog
string(TIMESTAMP debian_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
set(debian_maintainer "the vireon developers <vireon@vireon.example.org>")
find_program(VIREON_GZIP gzip)
foreach(package vireon vireon-dev)
	set(doc_out ${PROJECT_BINARY_DIR}/debian/${package})
	configure_file(cmake/debian/changelog.in ${doc_out}/changelog @ONLY)
	execute_process(COMMAND ${VIREON_GZIP} -9nf ${doc_out}/changelog)
	configure_file(cmake/debian/copyright ${doc_out}/copyright COPYONLY)
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/debian/vireon/copyright ${PROJECT_BINARY_DIR}/debian/vireon/changelog.gz
	DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireon COMPONENT runtime)
install(FILES ${PROJECT_BINARY_DIR}/debian/vireon-dev/copyright ${PROJECT_BINARY_DIR}/debian/vireon-dev/changelog.gz
	DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vireon-dev COMPONENT development)

set(CPACK_PACKAGE_NAME vireon)
set(CPACK_PACKAGE_VENDOR "the vireon developers")
# each package's description begins with its synopsis; CPack would put a
# CPACK_PACKAGE_DESCRIPTION_SUMMARY in front of both
set(summary "Starts Qt applications as components of the Ombrel framework")
set(CPACK_PACKAGE_CONTACT "${debian_maintainer}")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME vireon)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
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

include(CPack)
