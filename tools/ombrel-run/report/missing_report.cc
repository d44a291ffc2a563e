#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/report/asked_variables.h>
#include <ombrel-run/report/missing_report.h>
#include <ombrel-run/report/path_trace.h>

namespace {

	char const hand_over_variable[] = "OMBREL_RUN_REPORT_MISSING";

	struct Report { int fd = -1; bool json = false; };
	Report report;

	void write_all(int fd, std::string const &text)
	{
		for (size_t done = 0; done < text.size(); ) {
			ssize_t const n = write(fd, text.data() + done, text.size() - done);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				return;
			done += (size_t)n;
		}
	}

	std::string variables(size_t count)
	{
		return std::to_string(count) + (count == 1 ? " environment variable" : " environment variables");
	}

	/* the names asked for after loading or only while loading, a name a line */
	std::string names(std::vector<Asked_variable> const &missing, bool while_loading, size_t &count)
	{
		std::string lines;
		for (Asked_variable const &v : missing)
			if (v.later != while_loading) {
				lines += "  " + visible(v.name) + (v.by_secure_getenv ? " (secure_getenv)" : "") + "\n";
				count++;
			}
		return lines;
	}

	std::string text(std::vector<Asked_variable> const &missing, size_t more)
	{
		size_t later = more, loading = 0;
		std::string const asked = names(missing, false, later), constructors = names(missing, true, loading);
		std::string t;
		if (later)
			t += "ombrel-run: the component asked for " + variables(later) + " that its environment "
			     "does not set (give them with <env> or --env):\n" + asked
			   + (more ? "  ... and " + std::to_string(more) + " more\n" : "");
		if (loading)
			t += "ombrel-run: while it was loaded, before main, its static constructors asked for "
			   + variables(loading) + " (they see no environment at all):\n" + constructors;
		if (t.empty())
			t = "ombrel-run: the component asked for no environment variable that its "
			    "environment does not set\n";
		return t;
	}

	std::string json(std::vector<Asked_variable> const &missing, size_t more)
	{
		nlohmann::json variables = nlohmann::json::array();
		for (Asked_variable const &v : missing) {
			nlohmann::json calls = nlohmann::json::array();
			if (v.by_getenv)        calls.push_back("getenv");
			if (v.by_secure_getenv) calls.push_back("secure_getenv");
			variables.push_back({ { "name", visible(v.name) }, { "calls", calls },
			                      { "while_loading", v.while_loading }, { "after_loading", v.later } });
		}
		nlohmann::json const document = { { "missing_variables", variables },
		                                   { "missing_variables_not_listed", more } };
		return document.dump(1, '\t') + "\n";
	}

	void write_report()
	{
		size_t more = 0;
		std::vector<Asked_variable> const missing = missing_variables(more);
		write_all(report.fd, report.json ? json(missing, more) : text(missing, more));
	}
}


bool open_missing_report(std::string const &file, bool json, std::string &error)
{
	report.json = json;
	if (file == "-") {
		report.fd = STDERR_FILENO;
		return true;
	}
	report.fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
	if (report.fd < 0)
		error = "cannot open the report file '" + file + "': " + strerror(errno);
	return report.fd >= 0;
}


int missing_report_fd() { return report.fd; }


void start_missing_report()
{
	if (report.fd < 0)
		return;
	note_asked_variables();
	mark_component_loads();
	atexit(write_report);
}


std::vector<std::string> missing_report_hand_over(int fd)
{
	return { "--setenv", hand_over_variable, (report.json ? "json:" : "text:") + std::to_string(fd) };
}


int take_missing_report()
{
	char const *value = getenv(hand_over_variable);
	if (!value)
		return -1;
	report.json = !strncmp(value, "json:", 5);
	char *end = nullptr;
	long const fd = strtol(value + 5, &end, 10);
	report.fd = end != value + 5 && !*end && fd >= 0 && fd <= 1024 * 1024 ? (int)fd : -1;
	return report.fd;
}


bool missing_report_json() { return report.json; }


void write_missing_report(std::string const &text)
{
	write_all(report.fd, text);
}
