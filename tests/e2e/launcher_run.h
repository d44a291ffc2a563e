#pragma once

/*
 * What the end-to-end tests of the launcher share: the launcher and the
 * report component, scratch files, and runs of the launcher.
 */

#include <fstream>
#include <string>
#include <vector>

#include <support/process.h>
#include <support/scratch_dir.h>

inline std::string const launcher   = OMBREL_RUN;
inline std::string const report     = REPORT_COMPONENT;
inline std::string const plugin_dst = "/qt/plugins/platforms/libqombrel.lib.so";

/* how a warning about the configuration file "CONFIG" begins */
inline std::string const warn = "ombrel-run: CONFIG:";

/* a file in the test's own scratch directory */
struct Temp_file
{
	Scratch_dir const dir { "e2e" };
	std::string const path;

	explicit Temp_file(std::string const &content, std::string const &name = "config.xml")
	: path(dir.write(name, content)) { }
};

inline std::string read_file(std::string const &path)
{
	std::ifstream f(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), {});
}

/* the launcher with 'args' */
inline Process_result run(std::vector<std::string> args, std::string const &input = "",
                          std::vector<std::string> const &env = {})
{
	args.insert(args.begin(), launcher);
	return run_process(args, input, env);
}

/* 'text' with every "CONFIG" replaced by 'path' */
inline std::string with_path(std::string text, std::string const &path)
{
	for (size_t at; (at = text.find("CONFIG")) != std::string::npos; )
		text.replace(at, 6, path);
	return text;
}
