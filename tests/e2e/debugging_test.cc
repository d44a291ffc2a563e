/*
 * End to end: debugging a component started by the launcher. A component
 * built with AddressSanitizer starts without the user preloading the
 * runtime, one built with UndefinedBehaviorSanitizer as it is, and both
 * reports name the component's source line; gdb stops in the
 * component's main.
 */

#include <gtest/gtest.h>

#include <e2e/launcher_run.h>

namespace {

std::string const components = SOURCE_DIR "/tests/components/";

/* "FILE:LINE" of the line of the component's source that holds 'marker' */
std::string line_of(std::string const &file, std::string const &marker)
{
	std::string const text = read_file(components + file);
	size_t const at = text.find(marker);
	EXPECT_NE(at, std::string::npos) << marker;
	return file + ":" + std::to_string(1 + std::count(text.begin(), text.begin() + (long)at, '\n'));
}

struct Hello_config : Temp_file
{
	Hello_config() : Temp_file("<config><arg value=\"hello\"/></config>") { }
};

} // namespace

TEST(Debugging, an_address_sanitizer_component_starts_and_its_report_names_the_line)
{
	Hello_config const config;
	Process_result const r = run({ "--config", config.path, HEAP_OVERFLOW_COMPONENT });
	EXPECT_EQ(r.status, 1) << r.err;
	/* the launcher's second start, with the runtime preloaded, leaves
	 * nothing in the component's environment */
	EXPECT_EQ(r.out, "environ entries: 0\n");
	EXPECT_NE(r.err.find("ERROR: AddressSanitizer: heap-buffer-overflow"), std::string::npos) << r.err;
	EXPECT_NE(r.err.find("in main " + components + line_of("heap_overflow.cc", "the overflow") + "\n"),
	          std::string::npos) << r.err;
	EXPECT_EQ(r.err.find("does not come first"), std::string::npos) << r.err;
}

TEST(Debugging, an_undefined_behaviour_sanitizer_component_reports_the_line)
{
	Hello_config const config;
	Process_result const r = run({ "--config", config.path, SIGNED_OVERFLOW_COMPONENT });
	EXPECT_EQ(r.status, 0) << r.err;
	EXPECT_EQ(r.out, "after the overflow\n");
	EXPECT_NE(r.err.find(components + line_of("signed_overflow.cc", "the overflow")
	                     + ":4: runtime error: signed integer overflow"), std::string::npos) << r.err;
}

#ifdef GDB
TEST(Debugging, gdb_stops_in_the_component_main_at_a_pending_file_breakpoint)
{
	Hello_config const config;
	auto const gdb = [&] (std::string const &breakpoint) {
		return run_process({ GDB, "-batch", "-nx", "-ex", "set breakpoint pending on",
		                     "-ex", "break " + breakpoint, "-ex", "run", "-ex", "info source",
		                     "--args", launcher, "--config", config.path, HELLO_COMPONENT });
	};

	/* the component's main, by its file: set pending, bound when the component loads */
	Process_result const in_component = gdb("hello.cc:main");
	EXPECT_NE(in_component.out.find("Breakpoint 1, main ("), std::string::npos) << in_component.out;
	EXPECT_NE(in_component.out.find("Current source file is " SOURCE_DIR "/examples/hello/hello.cc"),
	          std::string::npos) << in_component.out;

	/* 'break main' alone stops in the launcher's own main first */
	Process_result const in_launcher = gdb("main");
	EXPECT_NE(in_launcher.out.find("Current source file is " SOURCE_DIR "/tools/ombrel-run/main.cc"),
	          std::string::npos) << in_launcher.out;
}
#endif
