# vireon_require_package(NAME [VERSION] DEBIAN PACKAGE): find_package(NAME
# VERSION), and where it is missing stop configuring with the line that
# installs it, instead of CMake's search report.
macro(vireon_require_package name)
	cmake_parse_arguments(required "" "DEBIAN" "" ${ARGN})
	find_package(${name} ${required_UNPARSED_ARGUMENTS} QUIET)
	if(NOT ${name}_FOUND)
		message(FATAL_ERROR "${name} not found. On Debian or Ubuntu install it with\n"
			"  sudo apt-get install ${required_DEBIAN}\n"
			"or run 'bash .ci/install-deps', which installs what the build needs.")
	endif()
endmacro()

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
