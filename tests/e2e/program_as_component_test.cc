/*
 * End to end: a program given where a component belongs is refused with
 * what it is and how to build a component instead.
 */

#include <gtest/gtest.h>

#include <e2e/launcher_run.h>

TEST(Launcher, a_program_given_as_component_is_refused_with_how_to_build_one)
{
	/* the launcher itself is a position-independent executable */
	Process_result const r = run({ launcher });
	EXPECT_EQ(r.status, 126);
	EXPECT_EQ(r.out, "");
	EXPECT_EQ(r.err, "ombrel-run: '" + launcher + "' is a position-independent executable, not a "
	                 "shared object: a component is built with vireon_add_component(NAME SOURCES ...) "
	                 "in CMake, or with c++ -shared -fPIC ... $(pkg-config --cflags --libs vireon)\n");
}
