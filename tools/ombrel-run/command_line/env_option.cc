#include <algorithm>
#include <cstdlib>
#include <string>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/command_line/env_option.h>

#include <xml/xml_node.h>

using Ombrel::Xml_node;

namespace {

	void append(std::vector<char> &text, std::string const &s)
	{
		text.insert(text.end(), s.begin(), s.end());
	}
}


bool parse_env_option(std::string const &argument, Env_option &option, std::string &error)
{
	size_t const equals = argument.find('=');
	option.key = argument.substr(0, equals);
	if (option.key.empty()) {
		error = "option '--env' needs KEY=VALUE or KEY, not '" + argument + "'";
		return false;
	}
	if (equals != std::string::npos)
		option.value = argument.substr(equals + 1);
	else if (char const *own = getenv(option.key.c_str()))
		option.value = own;
	else {
		error = "option '--env " + argument + "': " + argument + " is not set in the environment of "
		        "ombrel-run; give a value with --env " + argument + "=VALUE";
		return false;
	}
	if (option.entry().find('"') != std::string::npos) {
		error = "option '--env " + option.key + "': " + quoted(option.entry()) + " holds a '\"', "
		        "which no configuration value can hold";
		return false;
	}
	return true;
}


std::vector<char> with_env_options(char const *text, unsigned long len,
                                   std::vector<Env_option> const &options)
{
	std::vector<char> result;
	append(result, "<config>");

	if (text) {
		Xml_node const root(text, len);
		char const *const content = root.start_tag().next_token().start();
		char const *read_up_to = content;
		root.visit_sub_nodes([&] (Xml_node const &node) {
			read_up_to = node.end_tag().next_token().start(); });
		result.insert(result.end(), content, std::max(content, read_up_to));
	}

	for (Env_option const &o : options)
		append(result, "<env key=\"" + o.key + "\" value=\"" + o.value + "\"/>");
	append(result, "</config>");
	return result;
}

