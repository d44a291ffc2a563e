# Where the test runner lies, beside this file
set(_vireon_component_dir "${CMAKE_CURRENT_LIST_DIR}")

# vireon_add_component(NAME SOURCES source...)
#
# Builds NAME.lib.so, a component: a shared object holding the
# application's ordinary main, linked against vireon.lib.so, whose entry
# point starts it. Run it with: ombrel-run --config CONFIG NAME.lib.so
function(vireon_add_component name)
	cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES")
	if(NOT ARG_SOURCES)
		message(FATAL_ERROR "vireon_add_component(${name} ${ARG_UNPARSED_ARGUMENTS}): no SOURCES given; "
			"name the sources after the keyword: vireon_add_component(${name} SOURCES main.cpp)")
	endif()
	if(ARG_UNPARSED_ARGUMENTS)
		message(FATAL_ERROR "vireon_add_component(${name}): unexpected arguments '${ARG_UNPARSED_ARGUMENTS}' "
			"before SOURCES; call it as vireon_add_component(${name} SOURCES source...)")
	endif()

	add_library(${name} SHARED ${ARG_SOURCES})
	set_target_properties(${name} PROPERTIES PREFIX "" SUFFIX ".lib.so")

	# vireon.lib.so binds its undefined main to the component's, so main
	# must be exported under any visibility preset, set before this call or
	# after it: this option comes after the preset's on the command line.
	# The component is loaded with a scope of its own, so its other
	# symbols reach no other component.
	target_compile_options(${name} PRIVATE $<$<COMPILE_LANGUAGE:C,CXX>:-fvisibility=default>)

	# every library is linked only when it is used; vireon::vireon keeps
	# vireon.lib.so, which main calls nothing of
	target_link_options(${name} PRIVATE "LINKER:--as-needed")
	target_link_libraries(${name} PRIVATE vireon::vireon)

	# run as a program, the component says how to start it
	if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64)$")
		target_link_libraries(${name} PRIVATE vireon::run_directly)
		target_link_options(${name} PRIVATE "LINKER:-e,vireon_run_directly")
	endif()

	# The component is linked with the RUNPATH it is installed with. CMake
	# would otherwise link a build RUNPATH padded with empty entries, to be
	# rewritten in place at installation, and the loader takes an empty
	# entry for the current directory: a library planted where the
	# component is started would be loaded. The entries are set once the
	# whole project is read, when the project's own libraries it links and
	# the INSTALL_RPATH the user gives are known.
	set_target_properties(${name} PROPERTIES BUILD_WITH_INSTALL_RPATH ON)
	# (a deferred call's arguments are read when it runs: the name is put in now)
	cmake_language(EVAL CODE
		"cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _vireon_component_runpath [[${name}]])")
endfunction()

# NAME's RUNPATH, in this order: the directories of the project's own
# shared libraries it links, directly or through other targets of the
# project, relative to $ORIGIN (found in the build tree, and installed
# with the same relative layout); the user's INSTALL_RPATH; the installed
# vireon.lib.so's directory. An entry that is neither absolute nor
# $ORIGIN-relative would be taken relative to the current directory, so
# it is refused.
function(_vireon_component_runpath name)
	get_target_property(pending ${name} LINK_LIBRARIES)
	set(seen "")
	set(entries "")
	while(NOT pending STREQUAL "")
		list(POP_FRONT pending item)
		string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
		if(NOT TARGET "${item}")
			continue()
		endif()
		get_target_property(aliased "${item}" ALIASED_TARGET)
		if(aliased)
			set(item ${aliased})
		endif()
		get_target_property(imported "${item}" IMPORTED)
		if(imported OR item IN_LIST seen)
			continue()
		endif()
		list(APPEND seen ${item})
		get_target_property(type ${item} TYPE)
		if(type STREQUAL "SHARED_LIBRARY")
			list(APPEND entries
				"$ORIGIN/$<PATH:RELATIVE_PATH,$<TARGET_FILE_DIR:${item}>,$<TARGET_FILE_DIR:${name}>>")
		endif()
		get_target_property(interface ${item} INTERFACE_LINK_LIBRARIES)
		if(interface)
			list(APPEND pending ${interface})
		endif()
	endwhile()

	get_target_property(given ${name} INSTALL_RPATH)
	if(NOT given)
		set(given "")
	endif()
	foreach(entry IN LISTS given)
		if(NOT entry MATCHES "^(/|\\$ORIGIN|\\$\\{ORIGIN\\}|\\$<)")
			message(FATAL_ERROR "vireon_add_component(${name}): the INSTALL_RPATH entry '${entry}' is "
				"relative, and the loader would take it relative to the current directory; "
				"write \$ORIGIN/${entry} for a directory relative to the component, or an absolute path")
		endif()
		list(APPEND entries "${entry}")
	endforeach()

	# vireon.lib.so of an installed package stays where it is; one built in
	# this project is among the project's libraries above, and found
	# installed in the installation's library directory unless the user's
	# INSTALL_RPATH says where
	get_target_property(imported vireon::library IMPORTED)
	if(imported)
		list(APPEND entries "$<TARGET_FILE_DIR:vireon::library>")
	elseif(NOT given)
		list(APPEND entries "${CMAKE_INSTALL_FULL_LIBDIR}")
	endif()
	set_target_properties(${name} PROPERTIES INSTALL_RPATH "${entries}")
endfunction()

# vireon_add_component_test(NAME COMPONENT target CONFIG file.xml
#                           [EXPECT_STATUS status] [EXPECT_OUTPUT regex]
#                           [OPTIONS launcher-option...])
#
# Registers the CTest test NAME: ombrel-run --strict --config file.xml
# [OPTIONS] target's file, through the ombrel-run of the installed package
# (or of the build that vireon is part of). It passes when the launcher
# exits with EXPECT_STATUS (0 by default) and, given EXPECT_OUTPUT, the
# component's standard output matches the regular expression. --strict
# makes a configuration that draws a warning fail the test. CONFIG is
# relative to the current source directory.
function(vireon_add_component_test name)
	cmake_parse_arguments(PARSE_ARGV 1 ARG "" "COMPONENT;CONFIG;EXPECT_STATUS;EXPECT_OUTPUT" "OPTIONS")
	set(usage "call it as vireon_add_component_test(${name} COMPONENT target CONFIG file.xml "
	          "[EXPECT_STATUS status] [EXPECT_OUTPUT regex] [OPTIONS launcher-option...])")
	if(ARG_UNPARSED_ARGUMENTS)
		message(FATAL_ERROR "vireon_add_component_test(${name}): unexpected arguments "
			"'${ARG_UNPARSED_ARGUMENTS}'; " ${usage})
	endif()
	if(NOT ARG_COMPONENT OR NOT TARGET "${ARG_COMPONENT}")
		message(FATAL_ERROR "vireon_add_component_test(${name}): COMPONENT '${ARG_COMPONENT}' is no "
			"target; name one made by vireon_add_component; " ${usage})
	endif()
	get_target_property(type "${ARG_COMPONENT}" TYPE)
	if(NOT type MATCHES "^(SHARED|MODULE)_LIBRARY$")
		message(FATAL_ERROR "vireon_add_component_test(${name}): COMPONENT '${ARG_COMPONENT}' is a "
			"target of type ${type}, not a component: a component is a shared object, which the launcher loads; "
			"build it with vireon_add_component(${ARG_COMPONENT} SOURCES ...), from the same "
			"sources as a program if you want both")
	endif()
	if(NOT ARG_CONFIG)
		message(FATAL_ERROR "vireon_add_component_test(${name}): no CONFIG given; " ${usage})
	endif()
	if(NOT DEFINED ARG_EXPECT_STATUS)
		set(ARG_EXPECT_STATUS 0)
	endif()
	set(has_expect_output OFF)
	if(DEFINED ARG_EXPECT_OUTPUT)
		set(has_expect_output ON)
	endif()
	get_filename_component(config "${ARG_CONFIG}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")

	if(TARGET vireon::ombrel-run)
		set(launcher vireon::ombrel-run)
	else()
		set(launcher ombrel-run)
	endif()

	# the test's settings as a script the runner reads: any regular
	# expression, any file name, written as bracket arguments
	set(settings "${CMAKE_CURRENT_BINARY_DIR}/vireon_component_tests/${name}-$<CONFIG>.cmake")
	set(b "[==[")
	set(e "]==]")
	file(GENERATE OUTPUT "${settings}" CONTENT
"set(launcher ${b}$<TARGET_FILE:${launcher}>${e})
set(component ${b}$<TARGET_FILE:${ARG_COMPONENT}>${e})
set(config ${b}${config}${e})
set(options ${b}${ARG_OPTIONS}${e})
set(expect_status ${b}${ARG_EXPECT_STATUS}${e})
set(expect_output ${b}${ARG_EXPECT_OUTPUT}${e})
set(has_expect_output ${has_expect_output})
")
	add_test(NAME ${name}
		COMMAND ${CMAKE_COMMAND} "-DSETTINGS=${settings}" -P "${_vireon_component_dir}/VireonComponentTest.cmake")
	set_tests_properties(${name} PROPERTIES REQUIRED_FILES "${config}")
endfunction()
