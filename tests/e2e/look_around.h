#pragma once

/* The look_around component, started by a test: its requests and answers */

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <support/isolation.h>
#include <support/process.h>

#define SKIP_UNLESS_ISOLATION_RUNS() \
	do { std::string why_; if (!isolation_available(why_)) GTEST_SKIP() << why_; } while (0)

inline std::string const look_around = LOOK_AROUND_COMPONENT;

/* a configuration whose arguments are the look_around component's requests */
inline std::string requests(std::vector<std::string> const &asks, std::string const &extra = "")
{
	std::string text = "<config><arg value=\"look_around\"/>";
	for (std::string const &a : asks)
		text += "<arg value=\"" + a + "\"/>";
	return text + extra + "</config>";
}

/* "REQUEST = ANSWER" lines as a map */
inline std::map<std::string, std::string> answers(std::string const &out)
{
	std::map<std::string, std::string> map;
	for (size_t at = 0; at < out.size(); ) {
		size_t const end = std::min(out.find('\n', at), out.size());
		std::string const line = out.substr(at, end - at);
		size_t const eq = line.find(" = ");
		if (eq != std::string::npos)
			map[line.substr(0, eq)] = line.substr(eq + 3);
		at = end + 1;
	}
	return map;
}

inline Process_result launch(std::vector<std::string> const &options, std::string const &config,
                             std::vector<std::string> const &prefix = {})
{
	std::vector<std::string> args = prefix;
	args.push_back(OMBREL_RUN);
	args.insert(args.end(), options.begin(), options.end());
	args.insert(args.end(), { "--config", "-", look_around });
	return run_process(args, config);
}
