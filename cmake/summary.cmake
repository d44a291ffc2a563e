# One summary at the end of configuring: what is built, what is skipped
# and why. vireon_part(NAME BUILT REASON) records one part; REASON says
# why a part is skipped.
function(vireon_part name built reason)
	if(built)
		set_property(GLOBAL APPEND PROPERTY vireon_parts "  ${name}: built")
	else()
		set_property(GLOBAL APPEND PROPERTY vireon_parts "  ${name}: skipped (${reason})")
	endif()
endfunction()

function(vireon_print_summary)
	get_property(parts GLOBAL PROPERTY vireon_parts)
	list(JOIN parts "\n" text)
	message(STATUS "vireon ${PROJECT_VERSION}:\n${text}")
endfunction()
