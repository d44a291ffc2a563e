/*
 * The builder over arbitrary bytes as a configuration, through the host
 * environment: both vectors end exactly at their counts, every string is
 * terminated, every environment string holds "=", the counts are those of
 * the configuration's complete <arg> and <env> nodes, and the strings and
 * the log are exactly those that converting each sub-node with the plain
 * reference reader gives.
 */

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>

#include <builder/populate_args_and_env.h>
#include <reference/xml/xml_node.h>
#include <support/log_capture.h>

#include <fuzz/fuzz_check.h>

namespace {

/* the host log, kept for the whole run */
Log_capture *log_capture;

/* what the builder must produce, found with the reference reader */
struct Expected
{
	int argc = 0, envc = 0, lacks_key = 0, lacks_value = 0;
	bool config = false;

	std::vector<std::string> args, envs;  /* as C strings read them */
	std::string log;

	Expected(char const *text, size_t size)
	{
		using Reference::Xml_attribute;
		using Reference::Xml_node;
		if (!Xml_node::Tags(text, size).valid())
			return;
		config = true;

		/* the texts of all 'name' attributes, one after the other */
		auto texts = [] (Xml_node const &n, char const *name, std::string &s) {
			n.find_attribute(name, [&] (Xml_attribute const &a) {
				Xml_attribute::Value_text const t = a.value_text();
				s.append(t.start, t.len); }); };

		/* a string ends at its first NUL */
		auto c_string = [] (std::string const &s) { return std::string(s.c_str()); };

		Xml_node const root(text, size);
		root.visit_sub_nodes([&] (Xml_node const &n) {
			if (n.type_is("arg") && n.has_attribute("value")) {
				argc++;
				std::string last;
				n.find_attribute("value", [&] (Xml_attribute const &a) {
					Xml_attribute::Value_text const t = a.value_text();
					last.assign(t.start, t.len); });
				args.push_back(c_string(last));
			}
			else if (n.type_is("env")) {
				bool const key = n.has_attribute("key"), value = n.has_attribute("value");
				if (key && value) {
					envc++;
					std::string s;
					texts(n, "key", s);
					s += '=';
					texts(n, "value", s);
					envs.push_back(c_string(s));
				}
				lacks_key   += !key;
				lacks_value += !value;
				if (!key)   log += "<env> node lacks 'key' attribute\n";
				if (!value) log += "<env> node lacks 'value' attribute\n";
			}
		});
		/* nothing counted: the fill pass, which logs, does not run */
		if (!argc && !envc) {
			lacks_key = lacks_value = 0;
			log.clear();
		}
	}
};

} // namespace


extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	log_capture = new Log_capture;
	return 0;
}


extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
	char const *text = (char const *)data;
	Expected const expected(text, size);

	Libc::Env env(text, size);
	int    argc = 0;
	char **argv = nullptr;
	char **envp = nullptr;
	populate_args_and_env(env, argc, argv, envp);

	if (!expected.config) {
		FUZZ_CHECK(argc == 0 && !argv && !envp, "triple changed without a configuration");
		return 0;
	}

	FUZZ_CHECK(argc == expected.argc, "argc %d, expected %d", argc, expected.argc);
	FUZZ_CHECK(argv && envp, "vectors missing");
	FUZZ_CHECK(argv[argc] == nullptr, "argv not terminated at argc");
	for (int i = 0; i < argc; i++)
		FUZZ_CHECK(argv[i] && argv[i] == expected.args[(size_t)i], "argument %d", i);

	int envc = 0;
	for (; envp[envc]; envc++) {
		FUZZ_CHECK(envc < expected.envc, "more environment entries than complete <env> nodes");
		/* only a NUL inside a key text can end the string before its "=" */
		FUZZ_CHECK(strchr(envp[envc], '=') || memchr(text, 0, size), "no '=' in %s", envp[envc]);
		FUZZ_CHECK(envp[envc] == expected.envs[(size_t)envc], "environment entry %d: %s", envc, envp[envc]);
	}
	FUZZ_CHECK(envc == expected.envc, "envc %d, expected %d", envc, expected.envc);

	bool const allocated = argc || envc;
	if (allocated)
		FUZZ_CHECK(envp == argv + argc + 1, "vectors not in one block");
	else
		FUZZ_CHECK(envp == argv + 1, "empty vectors not the shared pair");

	std::string const key_line   = "<env> node lacks 'key' attribute\n";
	std::string const value_line = "<env> node lacks 'value' attribute\n";
	std::string log = log_capture->take();
	FUZZ_CHECK(log == expected.log, "log, in this order: %s", log.c_str());
	int keys = 0, values = 0;
	while (!log.empty()) {
		if (log.rfind(key_line, 0) == 0)        { keys++;   log.erase(0, key_line.size()); }
		else if (log.rfind(value_line, 0) == 0) { values++; log.erase(0, value_line.size()); }
		else FUZZ_CHECK(false, "unexpected log text: %s", log.c_str());
	}
	FUZZ_CHECK(keys == expected.lacks_key && values == expected.lacks_value,
	           "log lines %d/%d, expected %d/%d", keys, values, expected.lacks_key, expected.lacks_value);

	/* the component would keep them; the harness gives them back */
	if (allocated) {
		for (int i = 0; i < argc; i++) free(argv[i]);
		for (int i = 0; i < envc; i++) free(envp[i]);
		free(argv);
	}
	return 0;
}
