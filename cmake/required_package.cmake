# vireon_require_package(NAME [VERSION] DEBIAN PACKAGE [INSTALL_DEPS FLAG]):
# find_package(NAME VERSION), and where it is missing stop configuring with
# the line that installs it, instead of CMake's search report. FLAG is the
# flag of .ci/install-deps that installs it, for a part beyond the default.
macro(vireon_require_package name)
	cmake_parse_arguments(required "" "DEBIAN;INSTALL_DEPS" "" ${ARGN})
	find_package(${name} ${required_UNPARSED_ARGUMENTS} QUIET)
	if(NOT ${name}_FOUND)
		vireon_stop_missing("${name}" "${required_DEBIAN}" "${required_INSTALL_DEPS}")
	endif()
endmacro()

# Stop configuring: WHAT is missing, the Debian PACKAGE that has it, and
# the FLAG of .ci/install-deps that installs it (empty for the default)
function(vireon_stop_missing what package flag)
	if(flag)
		set(flag " ${flag}")
	endif()
	message(FATAL_ERROR "${what} not found. On Debian or Ubuntu install it with\n"
		"  sudo apt-get install ${package}\n"
		"or run 'bash .ci/install-deps${flag}', which installs what the build needs.")
endfunction()

# vireon_require_program(VAR PROGRAM PURPOSE FLAG): find_program(VAR
# PROGRAM), and where it is missing stop configuring with the line that
# installs it: a part that needs it is never left out silently.
function(vireon_require_program var program purpose flag)
	find_program(${var} ${program})
	if(NOT ${var})
		message(FATAL_ERROR "${program} not found: ${purpose}. Install it, with the other tools "
			"this build needs, by running\n  bash .ci/install-deps ${flag}")
	endif()
endfunction()
