# vireon_add_component(NAME SOURCES source...)
#
# Builds NAME.lib.so, a component: a shared object holding the
# application's ordinary main, linked against vireon.lib.so, whose entry
# point starts it. Run it with: ombrel-run --config CONFIG NAME.lib.so
function(vireon_add_component name)
	cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES")
	if(NOT ARG_SOURCES)
		message(FATAL_ERROR "vireon_add_component(${name}): no SOURCES given")
	endif()

	add_library(${name} SHARED ${ARG_SOURCES})
	set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".lib.so")

	# vireon.lib.so binds its undefined main to the component's, so main
	# must be exported under any visibility preset, set before this call or
	# after it: this option comes after the preset's on the command line.
	# The component is loaded with a scope of its own, so its other
	# symbols reach no other component.
	target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-fvisibility=default>)

	# main calls nothing of vireon.lib.so, so the link to it is kept
	# explicitly; every other library is linked only when it is used
	target_link_options(${name} PRIVATE "LINKER:--as-needed")
	target_link_libraries(${name} PRIVATE
		"-Wl,--push-state,--no-as-needed" vireon::vireon "-Wl,--pop-state")

	# installed, the component finds vireon.lib.so where the package is
	get_target_property(imported vireon::vireon IMPORTED)
	if(imported)
		set_target_properties(${name} PROPERTIES INSTALL_RPATH "$<TARGET_FILE_DIR:vireon::vireon>")
	else()
		set_target_properties(${name} PROPERTIES INSTALL_RPATH "${CMAKE_INSTALL_FULL_LIBDIR}")
	endif()
endfunction()
