/*
 * ombrel-run: starts a component on Linux the way the Ombrel framework
 * does, with a configuration file, a log and files presented to it.
 */

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <optional>
#include <poll.h>
#include <unistd.h>

#include <platform/host.h>

#include <ombrel-run/check/check_configuration.h>
#include <ombrel-run/files/escape.h>
#include <ombrel-run/files/failure.h>
#include <ombrel-run/files/paths.h>
#include <ombrel-run/check/print_report.h>
#include <ombrel-run/check/qt_component.h>
#include <ombrel-run/start/component.h>
#include <ombrel-run/start/component_file.h>
#include <ombrel-run/start/component_verdict.h>
#include <ombrel-run/start/component_qt.h>
#include <ombrel-run/start/config_file.h>
#include <ombrel-run/binds/namespace_binds.h>
#include <ombrel-run/isolate/isolate.h>
#include <ombrel-run/report/asked_variables.h>
#include <ombrel-run/report/missing_report.h>
#include <ombrel-run/start/launcher_environment.h>
#include <ombrel-run/command_line/options.h>
#include <ombrel-run/start/sanitizer_runtime.h>
#include <ombrel-run/start/out_of_memory.h>
#include <ombrel-run/start/privilege.h>
#include <ombrel-run/start/stack_limit.h>

#ifndef OMBREL_RUN_VERSION
#define OMBREL_RUN_VERSION "unknown"
#endif

namespace {

	/* the component's Qt read from its file, and whether the isolated view lacks its plug-ins:
	 * no --qt-view, and no bind of their directory (as the host resolves both, for a warning) */
	Qt_component file_qt(Options const &options, Check_report const &report)
	{
		Qt_component qt = component_file_qt(options.component, report.environ);
		auto resolved = [] (std::string const &path) {
			char real[PATH_MAX];
			return realpath(path.c_str(), real) ? std::string(real) : path;
		};
		std::string const plugins = qt.platforms_dir.empty() ? "" : resolved(qt.platforms_dir);
		bool bound = false;
		for (Bind const &b : options.binds) {
			std::string const src = resolved(b.src);
			bound |= !plugins.empty() && is_at_or_below(plugins, src);
		}
		qt.view_without_qt = options.isolate && !options.qt_view && !bound;
		return qt;
	}

	unsigned long const max_run_warnings = 50;

	/* 0 when all that was printed reached standard output (a full disk
	 * or a closed pipe would otherwise pass in silence) */
	int written_out()
	{
		if (fflush(stdout) == 0 && !ferror(stdout))
			return 0;
		return failure(std::string("cannot write to standard output: ") + strerror(errno));
	}

	/*
	 * Standard input, output and error, opened on /dev/null when closed:
	 * otherwise the log file or the configuration would take their place
	 * and the component's output would go there
	 */
	bool open_standard_descriptors()
	{
		/* one call tells all three (POLLNVAL: closed); a limit below three descriptors
		 * makes it fail, and then each is asked alone */
		pollfd std[3] = { { 0, 0, 0 }, { 1, 0, 0 }, { 2, 0, 0 } };
		bool const polled = poll(std, 3, 0) >= 0;
		for (int fd = 0; fd <= 2; fd++) {
			bool const closed = polled ? (std[fd].revents & POLLNVAL)
			                           : fcntl(fd, F_GETFD) < 0 && errno == EBADF;
			if (closed && open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
				return false;
		}
		return true;
	}
}


namespace {

	int const GO_ON = -1;

	/* the name messages give the configuration */
	std::string config_name(Options const &options)
	{
		if (!options.has_config)
			return "the command line";
		return options.config == "-" ? "standard input" : options.config;
	}

	/* the configuration's text: GO_ON, or the status of a failure */
	int read_configuration(Options const &options, bool privileged, std::vector<char> &config)
	{
		if (!options.has_config)
			return GO_ON;
		std::string error;
		if (read_config(options.config, config, error, privileged))
			return GO_ON;
		std::string const file = config_name(options);
		/* a JSON reader is owed its document in any case */
		if (options.check && options.json)
			print_json_report(Check_report::unreadable(file, error), stdout);
		std::string const name = options.config == "-" ? file : "'" + file + "'";
		return failure("cannot read configuration " + name + ": " + error);
	}

	/*
	 * What the configuration and the --env entries mean, before anything
	 * is loaded: --check's report and status, or a start's warnings, and
	 * GO_ON when the component may start. 'node' is the configuration's,
	 * read once for the check and the start.
	 */
	int check(Options const &options, std::vector<char> const &config,
	          std::optional<Ombrel::Xml_node> &node, Check_report &report)
	{
		report.file = options.has_config ? config_name(options) : options.component;
		if (!options.has_config && options.env.empty())
			return GO_ON;

		/* a normal run lists no sub-nodes and at most a screenful of warnings */
		Check_limits limits = options.check ? Check_limits { } : Check_limits { false, max_run_warnings };
		limits.privileged = secure_execution();
		limits.accepted   = options.accept;
		std::vector<std::string> from_options;
		for (Env_option const &o : options.env)
			from_options.push_back(o.entry());
		static char const no_configuration[] = "<config/>";
		std::string const file = config_name(options);
		if (options.has_config)
			node = read_configuration_node(config.data(), config.size());
		report = options.has_config
			? check_configuration(file, config.data(), config.size(), node, limits, from_options)
			: check_configuration(file, no_configuration, sizeof no_configuration - 1, limits,
			                      from_options);

		std::string error;
		if (options.check) {
			/* the component is looked at, never loaded; its Qt only when it can be one */
			std::string component_error;
			int const component_status = options.component.empty() ? 0
			                           : component_verdict(options.component, component_error);
			if (!options.component.empty() && component_status == 0)
				tell_qt_component(report, file_qt(options, report), options.accept);
			if (options.isolate && !isolated_view_lines(options, report.isolated_view, error))
				return failure(error);
			(options.json ? print_json_report : print_text_report)(report, stdout);
			if (component_status)
				return failure(component_error, component_status);
			return report.status;
		}

		/* what the system's log will not say, said before the component starts */
		print_diagnostics(report, stderr);
		if (report.status == Check_report::MALFORMED)
			return EXIT_LAUNCHER_FAILED;
		if (options.strict && report.status == Check_report::WARNINGS)
			return failure(file + ": error: not started: the configuration draws warnings "
			               "and --strict is given");
		return GO_ON;
	}

	/*
	 * What the component's Qt, 'qt', makes of its environment, told once
	 * that Qt is found: the start's warnings, and GO_ON when it may go on
	 */
	int check_qt(Options const &options, Check_report &report, Qt_component const &qt)
	{
		report.diagnostics.clear();
		report.unlisted_warnings = 0;
		tell_qt_component(report, qt, options.accept);
		print_diagnostics(report, stderr);
		if (options.strict && report.status == Check_report::WARNINGS)
			return failure(report.file + ": error: not started: the component's Qt draws warnings "
			               "and --strict is given");
		return GO_ON;
	}

	/* the file --log names, in 'log_fd' (else -1: the log goes to standard error) */
	int open_log_file(Options const &options, int &log_fd)
	{
		if (options.log.empty() || options.log == "-")
			return GO_ON;
		log_fd = open(options.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
		if (log_fd < 0)
			return failure("cannot open log file '" + options.log + "': " + strerror(errno));
		return GO_ON;
	}

	/* the component, started in this process with what the check passed */
	int start(Options const &options, std::vector<char> const &config, bool has_config,
	          std::optional<Ombrel::Xml_node> const &node, int log_fd, Check_report &report)
	{
		if (log_fd >= 0)
			Ombrel::Host::log_to(log_fd);

		/* nothing of the launcher's environment reaches the component: not its
		 * static constructors, not its /proc/PID/environ (what --env named is
		 * copied by now) */
		wipe_launcher_environment();

		start_missing_report();

		/* before any bind can cover the component or a library it needs */
		std::string error;
		Component_entry entry = nullptr;
		if (int const status = load_component(options.component, entry, error))
			return failure(error, status);
		if (int const status = check_qt(options, report, loaded_component_qt(report.environ)); status != GO_ON)
			return status;

		if (!enter_namespace_with_binds(options.binds, error))
			return failure(error);

		/* the node the check read, where --env left its text as it was */
		Libc::Env env = node && options.env.empty() ? Libc::Env(*node)
		              : has_config ? Libc::Env(config.data(), config.size()) : Libc::Env();
		note_environment_in_place();
		int const status = run_component(entry, env, error);
		if (!error.empty())
			return failure(error, status);
		return status;
	}

	/* the command line's own answers: help and version */
	int answer(Options const &options)
	{
		if (options.help)
			fputs(usage_text, stdout);
		else
			printf("ombrel-run (vireon) %s\n", OMBREL_RUN_VERSION);
		return written_out();
	}
}


/* everything the launcher does; main adds what must hold around it */
static int launch(int argc, char **argv)
{
	if (is_isolated_part(argc, argv))
		return run_isolated_part(argc, argv);

	std::string error;
	Options const options = parse_options(argc, argv, error);

	if (!error.empty()) {
		fprintf(stderr, "ombrel-run: %s\nTry 'ombrel-run --help' for more information.\n",
		        printable(error).c_str());
		return EXIT_LAUNCHER_FAILED;
	}
	if (options.help || options.version)
		return answer(options);

	bool const privileged = running_privileged();

	/* a component built with AddressSanitizer starts with its runtime
	 * preloaded: the launcher starts again with it, before it reads
	 * anything the second start could not read again */
	if (!options.check && !preload_sanitizer_runtime(options.component, argv, privileged, error))
		return failure(error);

	std::vector<char> config;
	if (int const status = read_configuration(options, privileged, config); status != GO_ON)
		return status;
	std::optional<Ombrel::Xml_node> node;
	Check_report report;
	if (int const status = check(options, config, node, report); status != GO_ON)
		return status;

	int log_fd = -1;
	if (int const status = open_log_file(options, log_fd); status != GO_ON)
		return status;

	if (!options.report_missing.empty()
	 && !open_missing_report(options.report_missing, options.json, error))
		return failure(error);

	/* the --env entries reach the component as <env> sub-nodes after the configuration's */
	if (!options.env.empty())
		config = with_env_options(options.has_config ? config.data() : nullptr, config.size(),
		                          options.env);
	bool const has_config = options.has_config || !options.env.empty();

	if (options.isolate) {
		/* the component loads in the confined part: its Qt is found from the file,
		 * once it can be a component (the confined start says why not) */
		std::string not_yet;
		if (check_component_file(options.component, not_yet) == 0)
			if (int const status = check_qt(options, report, file_qt(options, report));
			    status != GO_ON)
				return status;
		return run_isolated(options, has_config ? &config : nullptr, log_fd);
	}
	return start(options, config, has_config, node, log_fd, report);
}


int main(int argc, char **argv, char **envp)
{
	note_launcher_environment(argc, argv, envp);

	if (!open_standard_descriptors())
		return EXIT_LAUNCHER_FAILED;

	/* a stack too small ends here with a message, not in SIGSEGV further down */
	std::string error;
	if (!stack_suffices(__builtin_frame_address(0), error))
		return failure(error);

	/* running out of memory anywhere in the launcher ends it with a message, never an abort */
	end_out_of_memory_without_a_signal();
	try { return launch(argc, argv); }
	catch (std::bad_alloc const &) {
		write_out_of_memory();
	}
	return EXIT_LAUNCHER_FAILED;
}
