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

# Two parts, packaged apart: 'runtime' (the launcher, the libraries, the
# man page, the example) and 'development' (headers, the CMake package,
# vireon.pc, the platform's link for linking plug-ins).
install(TARGETS vireon vireon_kept vireon_run_directly ombrel_platform ombrel-run
	vireon_base vireon_xml vireon_platform_headers
	EXPORT vireonTargets
	RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime
	ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT development
	LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT development)

# the headers, as <vireon/xml/xml_node.h> with only PREFIX/include on
# the include path
foreach(folder IN LISTS vireon_header_folders)
	install(DIRECTORY ${folder}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/vireon/${folder}
		COMPONENT development FILES_MATCHING PATTERN "*.h")
endforeach()

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/vireon)
install(EXPORT vireonTargets NAMESPACE vireon:: DESTINATION ${config_dir} COMPONENT development)
configure_package_config_file(cmake/vireonConfig.cmake.in
	${CMAKE_CURRENT_BINARY_DIR}/vireonConfig.cmake INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/vireonConfigVersion.cmake
	COMPATIBILITY SameMajorVersion)
install(FILES
	${CMAKE_CURRENT_BINARY_DIR}/vireonConfig.cmake
	${CMAKE_CURRENT_BINARY_DIR}/vireonConfigVersion.cmake
	cmake/VireonComponent.cmake
	cmake/VireonComponentTest.cmake
	DESTINATION ${config_dir} COMPONENT development)

# pkg-config: the prefix is the one installed to, as --prefix, DESTDIR
# aside, gives it at installation, normalised: pkg-config leaves out
# system directories such as -I/usr/include only when they are written
# as such. (Moved elsewhere, 'pkg-config --define-prefix' finds the
# prefix from the file's place.)
set(pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
configure_file(cmake/vireon.pc.in ${CMAKE_CURRENT_BINARY_DIR}/vireon.pc.in @ONLY)
install(CODE "
	get_filename_component(pc_prefix \"\${CMAKE_INSTALL_PREFIX}\" ABSOLUTE)
	file(READ \"${CMAKE_CURRENT_BINARY_DIR}/vireon.pc.in\" pc_text)
	string(REPLACE \"%PREFIX%\" \"\${pc_prefix}\" pc_text \"\${pc_text}\")
	# one file for each destination: installations to several run at once
	string(MD5 pc_place \"\$ENV{DESTDIR}\${pc_prefix}\")
	file(WRITE \"${CMAKE_CURRENT_BINARY_DIR}/pc/\${pc_place}/vireon.pc\" \"\${pc_text}\")
	file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${pc_dir}\" TYPE FILE
		FILES \"${CMAKE_CURRENT_BINARY_DIR}/pc/\${pc_place}/vireon.pc\")"
	COMPONENT development)

install(FILES LICENSE CHANGELOG.md README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT runtime)
# the README's links lead into docs/, installed beside it in the same layout
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT runtime FILES_MATCHING PATTERN "*.md")
# valgrind's suppression of the loader's word-wise reads of $ORIGIN in
# RUNPATHs, which a component's start shows: not the program's faults
install(FILES tests/valgrind/loader.supp DESTINATION ${CMAKE_INSTALL_DATADIR}/vireon/valgrind
	COMPONENT runtime)

# the launcher's man page: its --help and --version, with the sections
# of ombrel-run.h2m, compressed as installed man pages are
find_program(VIREON_HELP2MAN help2man)
find_program(VIREON_GZIP gzip)
if(VIREON_HELP2MAN AND VIREON_GZIP)
	set(man_source ${PROJECT_SOURCE_DIR}/tools/ombrel-run/ombrel-run.h2m)
	set(man_page ${CMAKE_CURRENT_BINARY_DIR}/ombrel-run.1)
	add_custom_command(OUTPUT ${man_page}.gz
		COMMAND ${VIREON_HELP2MAN} --no-info --section=1 --include=${man_source}
			"--name=start an Ombrel component on Linux, as the framework does"
			--output=${man_page} $<TARGET_FILE:ombrel-run>
		COMMAND ${VIREON_GZIP} -9nf ${man_page}
		DEPENDS ombrel-run ${man_source}
		COMMENT "Making the man page of ombrel-run")
	add_custom_target(man_page ALL DEPENDS ${man_page}.gz)
	install(FILES ${man_page}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT runtime)
endif()
vireon_part("man page of ombrel-run" "${VIREON_HELP2MAN}" "help2man not found: bash .ci/install-deps --package")

# cpack -G DEB: the installation above as Debian packages; a user's
# project that builds vireon inside it keeps its own packaging
if(PROJECT_IS_TOP_LEVEL)
	include(cmake/package.cmake)
endif()
