#pragma once

/* Runs a program as a separate process and collects what it wrote */

#include <map>
#include <string>
#include <vector>

struct Process_result
{
	int         status = -1;   /* exit status, or 128 + signal */
	std::string out;
	std::string err;
};

/*
 * Run 'argv' with 'input' on standard input; 'env_add' entries are put in
 * front of the inherited environment; 'cwd', if given, is its working
 * directory.
 */
Process_result run_process(std::vector<std::string> const &argv,
                           std::string const &input = "",
                           std::vector<std::string> const &env_add = {},
                           std::string const &cwd = "");
