# The fuzz targets are built with clang. Chosen before project(), so that
# a machine without it stops configuring with the line that installs it,
# not with CMake's report of a compiler it cannot find.
if(VIREON_FUZZ AND NOT CMAKE_CXX_COMPILER)
	find_program(VIREON_FUZZ_CXX clang++)
	if(NOT VIREON_FUZZ_CXX)
		message(FATAL_ERROR "clang++ not found: the fuzz targets are built with clang and libFuzzer. "
			"Install both with\n  bash .ci/install-deps --fuzz")
	endif()
	set(CMAKE_CXX_COMPILER ${VIREON_FUZZ_CXX})
endif()
