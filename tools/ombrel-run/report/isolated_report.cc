#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <ombrel-run/report/isolated_report.h>
#include <ombrel-run/report/missing_paths.h>
#include <ombrel-run/report/missing_report.h>

#ifndef OMBREL_RUN_STRACE
#define OMBREL_RUN_STRACE "/usr/bin/strace"
#endif

namespace {

	std::string contents(int fd)
	{
		std::string text;
		char buf[65536];
		for (off_t at = 0; ; ) {
			ssize_t const n = pread(fd, buf, sizeof(buf), at);
			if (n < 0 && errno == EINTR)
				continue;
			if (n <= 0)
				return text;
			text.append(buf, (size_t)n);
			at += n;
		}
	}
}


Isolated_report::~Isolated_report()
{
	for (int fd : { _strace, _trace, _variables, _bwrap })
		if (fd >= 0)
			close(fd);
}


bool Isolated_report::prepare(std::string &error)
{
	if (missing_report_fd() < 0)
		return true;
	/* by its fixed path, never looked up in PATH */
	_strace = open(OMBREL_RUN_STRACE, O_PATH | O_CLOEXEC);
	if (_strace < 0) {
		error = "--report-missing with --isolate traces the component with strace, and '"
		        OMBREL_RUN_STRACE "' is missing: " + std::string(strerror(errno))
		      + " (install Debian's package 'strace')";
		return false;
	}
	_trace     = memfd_create("ombrel-run trace", MFD_CLOEXEC);
	_variables = memfd_create("ombrel-run variables", MFD_CLOEXEC);
	_bwrap     = open(OMBREL_RUN_BWRAP, O_PATH | O_CLOEXEC);
	if (_trace < 0 || _variables < 0 || _bwrap < 0) {
		error = std::string("cannot prepare the report: ") + strerror(errno);
		return false;
	}
	return true;
}


std::vector<std::string> Isolated_report::hand_over() const
{
	/* LeakSanitizer cannot run under a tracer: it would end a sanitized part with a fatal error */
	std::vector<std::string> args = missing_report_hand_over(_passed_variables);
	args.insert(args.end(), { "--setenv", "ASAN_OPTIONS", "detect_leaks=0" });
	return args;
}


std::vector<std::string> Isolated_report::traced(std::vector<std::string> const &bwrap_args) const
{
	std::vector<std::string> args = { OMBREL_RUN_STRACE, "-f", "-qq", "-y", "-e", "trace=%file,connect",
	                                   "-e", "signal=none", "-o", "/proc/self/fd/" + std::to_string(_passed_trace),
	                                   "--", "/proc/self/fd/" + std::to_string(_passed_bwrap) };
	args.insert(args.end(), bwrap_args.begin() + 1, bwrap_args.end());
	return args;
}


void Isolated_report::write(std::vector<Bind> const &binds) const
{
	Missing_paths const missing = missing_paths(tried_paths(contents(_trace)), binds);
	std::string const variables = contents(_variables);
	std::string report;
	if (missing_report_json()) {
		nlohmann::json document = nlohmann::json::parse(variables, nullptr, false);
		if (!document.is_object())
			document = nlohmann::json::object();
		document.update(missing_paths_json(missing));
		report = document.dump(1, '\t') + "\n";
	} else
		report = variables + missing_paths_text(missing);
	write_missing_report(report);
}
