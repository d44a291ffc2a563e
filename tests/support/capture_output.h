#pragma once

#include <string>
#include <vector>

#include <base/output.h>

/* Output that keeps every counted run it receives, one entry per call */
struct Capture_output : Ombrel::Output
{
	std::vector<std::string> runs;
	std::vector<char const *> starts;

	void out_string(char const *str, unsigned long len) override
	{
		starts.push_back(str);
		runs.emplace_back(str, len);
	}

	std::string text() const
	{
		std::string all;
		for (auto const &r : runs)
			all += r;
		return all;
	}
};
