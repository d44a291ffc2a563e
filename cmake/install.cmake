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
set_target_properties(ombrel-run PROPERTIES
	INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}"
	RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
set_target_properties(vireon ombrel_platform ombrel-run PROPERTIES BUILD_WITH_INSTALL_RPATH ON)

install(TARGETS vireon ombrel_platform ombrel-run vireon_xml vireon_platform_headers
	EXPORT vireonTargets
	RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
	LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})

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
