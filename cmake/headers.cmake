# The headers users include, as <vireon/FOLDER/...>. The build tree holds
# them in the installed layout, as links to the source folders, for a
# user's project that builds vireon as a sub-project. The headers reach
# each other by relative includes, so that they take nothing from a
# user's include path.
set(vireon_header_folders base platform xml)
set(VIREON_INCLUDE_ROOT ${PROJECT_BINARY_DIR}/include)
file(MAKE_DIRECTORY ${VIREON_INCLUDE_ROOT}/vireon)
foreach(folder IN LISTS vireon_header_folders)
	file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${VIREON_INCLUDE_ROOT}/vireon/${folder} SYMBOLIC)
endforeach()

# vireon's own sources include each other from the source tree
# (<xml/xml_node.h>, <start/options.h>); this reaches none of a user's
# targets
include_directories(${PROJECT_SOURCE_DIR})
