#include <cstring>

#include <ombrel-run/start/bubblewrap_path.h>
#include <ombrel-run/start/options.h>

char const usage_text[] =
	"Usage: ombrel-run [--config FILE|-] [--env KEY[=VALUE]]... [--log FILE|-] "
	"[--bind|--ro-bind SRC:DST]... [--strict] COMPONENT\n"
	"  or:  ombrel-run --isolate [--no-network] [OPTION]... COMPONENT\n"
	"  or:  ombrel-run --check [--json] [--isolate] --config FILE|- [--env KEY[=VALUE]]... [COMPONENT]\n"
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
	"  --check         say what the configuration means and start nothing: each\n"
	"                  direct sub-node with the slot it takes or why it takes none,\n"
	"                  warnings for what is passed over in silence, argv and\n"
	"                  environ as main receives them, and the builder's log lines\n"
	"  --json          with --check: the same as one JSON document\n"
	"  --strict        refuse a configuration that draws any warning\n"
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
		// True means that the argument was this option, even when its value is missing, so callers
		// look at 'error' before they use 'value'. False leaves 'i', 'value' and 'error'
		// untouched, and the next name can be tried.
		size_t const n = strlen(name);
		char const  *arg = argv[i];

		if (strncmp(arg, name, n) != 0)
			return false;

		// Only the '=' right after the name separates: "--env=A=B" yields "A=B", and "--config="
		// yields an empty value, which is left to the caller to judge.
		if (arg[n] == '=') {
			value = arg + n + 1;
			return true;
		}
		// A longer word that merely begins with the name is another option: for "--config", the
		// argument "--configs" has an 's' here and is not taken.
		if (arg[n] != 0)
			return false;

		// Without this test the null pointer at argv[argc] would be assigned to a std::string.
		if (i + 1 >= argc) {
			error = std::string("option '") + name + "' needs a value";
			return true;
		}
		// The next argument is taken whatever it looks like: "--log --check" logs to a file named
		// "--check". As 'i' is the caller's loop index, the loop does not see the value again.
		value = argv[++i];
		return true;
	}
}


// 'error' must be empty on entry, or the loop is never entered. On failure the Options return with
// whatever was filled in before the message.
Options parse_options(int argc, char **argv, std::string &error)
{
	Options o;
	bool options_end = false;

	for (int i = 1; i < argc && error.empty(); i++) {
		std::string value;
		char const *arg = argv[i];

		// A lone "-" is no option and falls through to COMPONENT, as does everything after "--".
		if (!options_end && arg[0] == '-' && arg[1] != 0) {

			if (!strcmp(arg, "--")) { options_end = true; continue; }
			// The flags do not end the pass, so a bad argument after --help is still an error.
			if (!strcmp(arg, "--help") || !strcmp(arg, "-h")) { o.help = true; continue; }
			if (!strcmp(arg, "--version")) { o.version = true; continue; }
			if (!strcmp(arg, "--check"))   { o.check   = true; continue; }
			if (!strcmp(arg, "--json"))    { o.json    = true; continue; }
			if (!strcmp(arg, "--strict"))  { o.strict  = true; continue; }
			if (!strcmp(arg, "--isolate")) { o.isolate = true; continue; }
			if (!strcmp(arg, "--no-network")) { o.no_network = true; continue; }

			if (option_value("--config", argc, argv, i, value, error)) {
				if (!error.empty()) break;
				// Repetition is tested by has_config, which the final checks use as well, and not
				// by the text of 'config'.
				if (o.has_config) { error = "option '--config' given twice"; break; }
				if (value.empty()) { error = "option '--config' needs a file name"; break; }
				o.has_config = true;
				o.config     = value;
				continue;
			}
			if (option_value("--log", argc, argv, i, value, error)) {
				if (!error.empty()) break;
				// An empty 'log' can stand for "not given yet" because the next line refuses an
				// empty name.
				if (!o.log.empty()) { error = "option '--log' given twice"; break; }
				if (value.empty()) { error = "option '--log' needs a file name"; break; }
				o.log = value;
				continue;
			}
			if (option_value("--env", argc, argv, i, value, error)) {
				if (!error.empty()) break;
				Env_option env;
				// Entries are appended in command line order, and duplicates are not looked for
				// here.
				if (parse_env_option(value, env, error))
					o.env.push_back(env);
				continue;
			}
			// This only picks the name to try. "--ro-binds" passes it too, but option_value then
			// rejects it for the character after the name.
			bool const read_only = !strncmp(arg, "--ro-bind", 9);
			if (option_value(read_only ? "--ro-bind" : "--bind", argc, argv, i, value, error)) {
				if (!error.empty()) break;
				Bind bind;
				// add_bind can report an error of its own; the loop condition sees it after the
				// continue.
				if (parse_bind(read_only ? "--ro-bind" : "--bind", value, read_only, bind, error))
					add_bind(o.binds, bind, error);
				continue;
			}
			error = std::string("unknown option '") + arg + "'";
			break;
		}

		// Options after COMPONENT end here as well: in "comp --strict" the second word is an
		// unexpected argument.
		if (!o.component.empty()) {
			error = std::string("unexpected argument '") + arg + "' after COMPONENT "
			        "(the component's arguments come from <arg> elements of its configuration)";
			break;
		}
		o.component  = arg;
		options_end = true;  /* what follows COMPONENT is no option of ours */
	}

	// Help and version waive the rules on combinations, so "--help --json" passes without --check.
	bool const answers = o.help || o.version;
	if (error.empty() && !answers && o.json && !o.check)
		error = "option '--json' needs '--check'";
	if (error.empty() && !answers && o.no_network && !o.isolate)
		error = "option '--no-network' needs '--isolate'";
	// A check can do without COMPONENT but not without a configuration; a normal start is the
	// reverse.
	if (error.empty() && !answers && o.check && !o.has_config)
		error = "option '--check' needs '--config FILE'";
	if (error.empty() && !answers && !o.check && o.component.empty())
		error = "missing COMPONENT";

	return o;
}
