# The runner of a vireon_add_component_test: cmake -DSETTINGS=FILE -P this
# file. Starts the component through ombrel-run --strict and fails unless
# the status, and the standard output, are what the test expects.
include("${SETTINGS}")

set(command "${launcher}" --strict --config "${config}" ${options} "${component}")
execute_process(COMMAND ${command} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)

list(JOIN command " " shown)
message("${shown}\nexit status: ${status}\nstandard output:\n${out}standard error:\n${err}")
if(NOT status STREQUAL expect_status)
	message(FATAL_ERROR "the exit status is ${status}, not ${expect_status} as expected"
		" (125 with --strict: the configuration draws a warning, shown above)")
endif()
if(has_expect_output AND NOT out MATCHES "${expect_output}")
	message(FATAL_ERROR "the standard output does not match '${expect_output}'")
endif()
