/*
 * End to end: a component's objects are bound as a program's are, lazily
 * unless they ask to be bound at once (refusal_test.cc has that case), and
 * ahead of anything loaded later.
 */

#include <gtest/gtest.h>

#include <e2e/launcher_run.h>

TEST(Binding, a_symbol_nothing_defines_stops_no_start_that_never_calls_it)
{
	Process_result const r = run({ UNRESOLVED_UNUSED_COMPONENT });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "started\n");
	EXPECT_EQ(r.err, "");
}

TEST(Binding, a_call_of_a_symbol_nothing_defines_ends_as_in_a_program)
{
	Temp_file const config("<config><arg value=\"unresolved\"/><arg value=\"call\"/></config>");
	Process_result const r = run({ "--config", config.path, UNRESOLVED_UNUSED_COMPONENT });
	EXPECT_EQ(r.status, 127) << r.err;
	EXPECT_EQ(r.out, "started\n");
	EXPECT_NE(r.err.find("symbol lookup error: "), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("undefined symbol: function_that_nothing_defines"), std::string::npos) << r.err;
}

TEST(Binding, an_object_loaded_later_into_the_global_scope_takes_over_no_call_of_the_component)
{
	Temp_file const config("<config><arg value=\"load_global\"/><arg value=\"" WHICH_LIBRARY_LOADED "\"/></config>");
	Process_result const r = run({ "--config", config.path, LOAD_GLOBAL_COMPONENT });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "which_library_linked\n");
}
