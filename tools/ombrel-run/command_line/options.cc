#include <algorithm>
#include <cstring>

#include <ombrel-run/files/bubblewrap_path.h>
#include <ombrel-run/check/warning_kinds.h>
#include <ombrel-run/command_line/options.h>

char const usage_text[] =
	"Usage: ombrel-run [--config FILE|-] [--env KEY[=VALUE]]... [--log FILE|-] "
	"[--bind|--ro-bind SRC:DST]... [--strict [--accept KIND]...] COMPONENT\n"
	"  or:  ombrel-run --isolate [--no-network] [OPTION]... COMPONENT\n"
	"  or:  ombrel-run --check [--json] [--isolate] --config FILE|- [--env KEY[=VALUE]]... [COMPONENT]\n"
	"  or:  ombrel-run --report-missing FILE|- [--json] [OPTION]... COMPONENT\n"
	"\n"
	"Start COMPONENT, a shared object that defines main and links against\n"
	"vireon.lib.so, the way the Ombrel framework starts a component.\n"
	"\n"
	"Options:\n"
	"  --config FILE   the root element of FILE is the component's configuration;\n"
	"                  '-' reads it from standard input. Without it the component\n"
	"                  has no configuration.\n"
	"  --env KEY=VALUE  add KEY=VALUE to the component's environment, after the\n"
	"                  configuration's entries; may be given more than once, the\n"
	"                  entries follow in the order given\n"
	"  --env KEY       the same with ombrel-run's own value of KEY, which must be set\n"
	"  --log FILE      write log messages to FILE instead of standard error ('-'\n"
	"                  is standard error); FILE is opened as the shell's '>'\n"
	"                  opens it: links followed, created or truncated\n"
	"  --bind SRC:DST  present the host file or directory SRC at the absolute path\n"
	"                  DST to the component, in a private mount namespace; may be\n"
	"                  given more than once. No part of DST may be a symbolic link\n"
	"                  or lie under /proc; SRC is opened as given, links followed.\n"
	"  --ro-bind SRC:DST  the same, read-only\n"
	"  --isolate       start the component in an empty root that holds only its\n"
	"                  binds, the shared objects it starts with (read-only), a\n"
	"                  minimal /dev, a private /tmp and a /proc of its own PID\n"
	"                  namespace; without capabilities, even as root. Needs\n"
	"                  bubblewrap (" OMBREL_RUN_BWRAP "); with --check: show what it sees\n"
	"  --no-network    with --isolate: a network namespace with loopback only\n"
	"  --qt-view       with --isolate: add, read-only, what a Qt 6 component needs\n"
	"                  of the Qt it links, found from that libQt6Core: Qt's plug-in\n"
	"                  and QML directories, the libraries their plug-ins load, and\n"
	"                  fontconfig's files and fonts, xkb data, the time zone and\n"
	"                  the locales where the component's libraries read them\n"
	"  --check         say what the configuration means and start nothing: each\n"
	"                  direct sub-node with the slot it takes or why it takes none,\n"
	"                  warnings for what is passed over in silence, argv and\n"
	"                  environ as main receives them, and the builder's log lines\n"
	"  --json          with --check: the same as one JSON document; with\n"
	"                  --report-missing: the report as one JSON document\n"
	"  --report-missing FILE  when the component ends, write to FILE ('-' is\n"
	"                  standard error; opened as for --log) every environment\n"
	"                  variable it asked for that its environment does not set;\n"
	"                  with --isolate also every path it tried to reach that its\n"
	"                  view lacks, with the bind that gives it (traced by strace)\n"
	"  --strict        refuse a configuration that draws any warning\n"
	"  --accept KIND   a warning of KIND (named at its end, as [-Wshell-expansion])\n"
	"                  is none: not told, not counted, not refused by --strict;\n"
	"                  may be given more than once, or as KIND,KIND\n"
	"  --help          show this text and exit\n"
	"  --version       show the version and exit\n"
	"\n"
	"The component's arguments and environment come from the <arg value=\"...\"/>\n"
	"and <env key=\"...\" value=\"...\"/> elements of its configuration; nothing of\n"
	"ombrel-run's own environment is inherited but what --env names.\n"
	"\n"	"A configuration is as powerful as the environment of whoever runs ombrel-run:\n"
	"its <env> entries can make the component load code. Run privileged (as root\n"
	"or with any capability), ombrel-run refuses a --config FILE that anyone but\n"
	"root and the real user could change (its owner, its group- or world-writable\n"
	"mode, its directory's owner and mode, as sshd, sudo and cron check theirs);\n"
	"--config - is the caller's own choice and always accepted. The variables that\n"
	"make a process load code or read files they name (GCONV_PATH, TZDIR,\n"
	"QT_PLUGIN_PATH and the others glibc drops for set-uid programs) draw a\n"
	"warning when the real user lacks the launcher's rights (a set-uid or\n"
	"file-capability start), which --strict refuses; LD_ variables draw one in\n"
	"every run, as they never act on the component itself.\n"
	"\n"
	"Warnings and errors about the configuration name FILE:LINE:COLUMN, the\n"
	"column counting bytes from 1; normal runs print the warnings on standard\n"
	"error before the component starts.\n"
	"\n"
	"Exit status: the component's, or 125 when ombrel-run fails, 126 when the\n"
	"component cannot be loaded or has no entry point, 127 when it does not exist.\n"
	"With --check: 0 when nothing is worth a warning, 1 when something is, 125\n"
	"when the configuration is malformed or unreadable; 126 or 127 as above\n"
	"when COMPONENT is given, which is looked at but never loaded.\n";


namespace {

	/* value of an option given as '--name VALUE' or '--name=VALUE' */
	bool option_value(char const *name, int argc, char **argv, int &i,
	                  std::string &value, std::string &error)
	{
		size_t const n = strlen(name);
		char const  *arg = argv[i];

		if (strncmp(arg, name, n) != 0)
			return false;

		if (arg[n] == '=') {
			value = arg + n + 1;
			return true;
		}
		if (arg[n] != 0)
			return false;

		if (i + 1 >= argc) {
			error = std::string("option '") + name + "' needs a value";
			return true;
		}
		value = argv[++i];
		return true;
	}
}


namespace {

	/* the options that stand alone */
	struct Flag
	{
		char const  *name;
		bool Options::*set;
	};

	Flag const flags[] = {
		{ "--help",       &Options::help },
		{ "-h",           &Options::help },
		{ "--version",    &Options::version },
		{ "--check",      &Options::check },
		{ "--json",       &Options::json },
		{ "--strict",     &Options::strict },
		{ "--isolate",    &Options::isolate },
		{ "--no-network", &Options::no_network },
		{ "--qt-view",    &Options::qt_view },
	};

	bool take_flag(Options &o, char const *arg)
	{
		for (Flag const &f : flags)
			if (!strcmp(arg, f.name)) {
				o.*f.set = true;
				return true;
			}
		return false;
	}

	/* a file option given once, not empty */
	void take_file(char const *name, std::string const &value, std::string &file, std::string &error)
	{
		if (!file.empty())
			error = std::string("option '") + name + "' given twice";
		else if (value.empty())
			error = std::string("option '") + name + "' needs a file name";
		else
			file = value;
	}

	/* "KIND,KIND": each a kind of warning */
	void take_kinds(std::string const &value, std::vector<std::string> &kinds, std::string &error)
	{
		for (size_t from = 0; error.empty() && from <= value.size(); ) {
			size_t const end = std::min(value.find(',', from), value.size());
			std::string const kind = value.substr(from, end - from);
			if (!is_warning_kind(kind))
				error = "option '--accept': '" + kind + "' is no kind of warning (each warning names "
				        "its kind at its end, as [-Wshell-expansion])";
			kinds.push_back(kind);
			from = end + 1;
		}
	}

	/* an option with a value at argv[i]: false when 'arg' is none of them */
	bool take_valued(Options &o, int argc, char **argv, int &i, std::string &error)
	{
		char const *const arg = argv[i];
		std::string value;
		if (option_value("--config", argc, argv, i, value, error)) {
			if (error.empty())
				take_file("--config", value, o.config, error);
			o.has_config |= error.empty();
			return true;
		}
		if (option_value("--log", argc, argv, i, value, error)) {
			if (error.empty())
				take_file("--log", value, o.log, error);
			return true;
		}
		if (option_value("--report-missing", argc, argv, i, value, error)) {
			if (error.empty())
				take_file("--report-missing", value, o.report_missing, error);
			return true;
		}
		if (option_value("--accept", argc, argv, i, value, error)) {
			if (error.empty())
				take_kinds(value, o.accept, error);
			return true;
		}
		if (option_value("--env", argc, argv, i, value, error)) {
			Env_option env;
			if (error.empty() && parse_env_option(value, env, error))
				o.env.push_back(env);
			return true;
		}
		bool const read_only = !strncmp(arg, "--ro-bind", 9);
		char const *const name = read_only ? "--ro-bind" : "--bind";
		if (option_value(name, argc, argv, i, value, error)) {
			Bind bind;
			if (error.empty() && parse_bind(name, value, read_only, bind, error))
				add_bind(o.binds, bind, error);
			return true;
		}
		return false;
	}

	/* what one option needs of the others */
	std::string combination_error(Options const &o)
	{
		if (o.help || o.version)
			return "";
		if (o.json && !o.check && o.report_missing.empty())
			return "option '--json' needs '--check' or '--report-missing FILE'";
		if (o.check && !o.report_missing.empty())
			return "option '--report-missing' starts the component; '--check' starts nothing";
		if (o.no_network && !o.isolate)
			return "option '--no-network' needs '--isolate'";
		if (o.qt_view && !o.isolate)
			return "option '--qt-view' needs '--isolate'";
		if (o.check && !o.has_config)
			return "option '--check' needs '--config FILE'";
		if (!o.check && o.component.empty())
			return "missing COMPONENT";
		return "";
	}
}


Options parse_options(int argc, char **argv, std::string &error)
{
	Options o;
	bool options_end = false;

	for (int i = 1; i < argc && error.empty(); i++) {
		char const *arg = argv[i];

		if (!options_end && arg[0] == '-' && arg[1] != 0) {
			if (!strcmp(arg, "--"))
				options_end = true;
			else if (!take_flag(o, arg) && !take_valued(o, argc, argv, i, error))
				error = std::string("unknown option '") + arg + "'";
			continue;
		}

		if (!o.component.empty()) {
			error = std::string("unexpected argument '") + arg + "' after COMPONENT "
			        "(the component's arguments come from <arg> elements of its configuration)";
			break;
		}
		o.component  = arg;
		options_end = true;  /* what follows COMPONENT is no option of ours */
	}

	if (error.empty())
		error = combination_error(o);
	return o;
}
