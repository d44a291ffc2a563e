# Installs the library, the host platform, the launcher, the headers a
# component or plug-in needs, and a CMake package for users' projects.
include(CMakePackageConfigHelpers)

# The build tree lays the library, the platform and the launcher out as
# the installation does, so that they are built with their installed
# RUNPATHs: a RUNPATH rewritten at installation would need padding in the
# build tree, and CMake pads with empty entries, which the loader takes
# for the current directory.
set_target_properties(vireon ombrel_platform PROPERTIES
	INSTALL_RPATH "$ORIGIN"
	LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_LIBDIR})
# The launcher needs no RUNPATH: it loads the platform by its path.
set_target_properties(ombrel-run PROPERTIES
	RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
set_target_properties(vireon ombrel_platform ombrel-run PROPERTIES BUILD_WITH_INSTALL_RPATH ON)

install(TARGETS vireon ombrel_platform ombrel-run vireon_base vireon_xml vireon_platform_headers
	EXPORT vireonTargets
	RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
	LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

# Users include the headers as <vireon/xml/xml_node.h>. The headers
# include each other as in the source tree (<xml/token.h>,
# <base/output.h>), so include/vireon is on the targets' and pkg-config's
# path as well.
install(DIRECTORY base/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vireon/base
	FILES_MATCHING PATTERN "*.h")
install(DIRECTORY platform/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vireon/platform
	FILES_MATCHING PATTERN "*.h")
install(DIRECTORY xml/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vireon/xml
	FILES_MATCHING PATTERN "*.h")

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vireon)
install(EXPORT vireonTargets NAMESPACE vireon:: DESTINATION ${config_dir})
configure_package_config_file(cmake/vireonConfig.cmake.in
	${CMAKE_CURRENT_BINARY_DIR}/vireonConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/vireonConfigVersion.cmake
	COMPATIBILITY SameMajorVersion)
install(FILES
	${CMAKE_CURRENT_BINARY_DIR}/vireonConfig.cmake
	${CMAKE_CURRENT_BINARY_DIR}/vireonConfigVersion.cmake
	cmake/VireonComponent.cmake
	DESTINATION ${config_dir})

# pkg-config, relocatable: the prefix is found from the .pc file's place
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH pc_to_prefix ${CMAKE_INSTALL_PREFIX}/${pc_dir} ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" pc_to_prefix "${pc_to_prefix}")
configure_file(cmake/vireon.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vireon.pc @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vireon.pc DESTINATION ${pc_dir})

install(FILES LICENSE CHANGELOG.md README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# the launcher's man page, made from its --help and --version
find_program(VIREON_HELP2MAN help2man)
if(VIREON_HELP2MAN)
	set(man_page ${CMAKE_CURRENT_BINARY_DIR}/ombrel-run.1)
	add_custom_command(OUTPUT ${man_page}
		COMMAND ${VIREON_HELP2MAN} --no-info --section=1
			"--name=start an Ombrel component on Linux, as the framework does"
			--output=${man_page} $<TARGET_FILE:ombrel-run>
		DEPENDS ombrel-run
		COMMENT "Making the man page of ombrel-run")
	add_custom_target(man_page ALL DEPENDS ${man_page})
	install(FILES ${man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
vireon_part("man page of ombrel-run" "${VIREON_HELP2MAN}" "help2man not found: bash .ci/install-deps --package")

# cpack -G DEB: the installation above as a Debian package; a user's
# project that builds vireon inside it keeps its own packaging
if(NOT PROJECT_IS_TOP_LEVEL)
	return()
endif()
set(CPACK_PACKAGE_NAME vireon)
set(CPACK_PACKAGE_VENDOR "the vireon developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Starts Qt applications as components of the Ombrel framework")
set(CPACK_PACKAGE_CONTACT "vireon developers <vireon@localhost>")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
include(CPack)
