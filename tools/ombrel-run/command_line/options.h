#pragma once

/* The command line of ombrel-run */

#include <string>
#include <vector>

#include <ombrel-run/command_line/bind_option.h>
#include <ombrel-run/command_line/env_option.h>


struct Options
{
	bool              help     = false;
	bool              version  = false;
	bool              has_config = false;
	bool              check    = false;  /* say what the configuration means, start nothing */
	bool              json     = false;  /* the check's report as JSON */
	bool              strict   = false;  /* a warning refuses the configuration */
	bool              isolate  = false;  /* the component sees only its binds, confined */
	bool              no_network = false; /* with isolate: loopback only */
	bool              qt_view  = false;  /* with isolate: what the component's Qt loads later */
	std::string       config;          /* file, or "-" for standard input */
	std::string       log;             /* empty or "-": standard error */
	std::string       report_missing;  /* empty: no report; "-": standard error */
	std::vector<Bind> binds;
	std::vector<Env_option> env;       /* after the configuration's entries */
	std::vector<std::string> accept;   /* kinds of warning that are none */
	std::string       component;
};

/* the parsed command line, or an error message in 'error' */
Options parse_options(int argc, char **argv, std::string &error);

extern char const usage_text[];
