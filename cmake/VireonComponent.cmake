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
	# main calls nothing of vireon.lib.so, so keep the link that binds
	# the library's undefined main to this component
	target_link_options(${name} PRIVATE "LINKER:--no-as-needed")
	target_link_libraries(${name} PRIVATE vireon::vireon)
	set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".lib.so")
endfunction()
