#include <fcntl.h>
#include <map>
#include <unistd.h>
#include <regex>
#include <sstream>

#include <ombrel-run/report/path_trace.h>

namespace {

	/* strace's quoted string at 'at' (its opening quote), unescaped; 'at' ends past it */
	std::string unquoted(std::string const &s, size_t &at)
	{
		std::string out;
		for (at++; at < s.size() && s[at] != '"'; at++) {
			if (s[at] != '\\' || at + 1 >= s.size()) {
				out += s[at];
				continue;
			}
			char const c = s[++at];
			if (c == 'x' && at + 2 < s.size()) {
				out += (char)std::stoi(s.substr(at + 1, 2), nullptr, 16);
				at += 2;
			} else if (c >= '0' && c <= '7') {
				size_t n = 0;
				while (n < 3 && at + n < s.size() && s[at + n] >= '0' && s[at + n] <= '7')
					n++;
				out += (char)std::stoi(s.substr(at, n), nullptr, 8);
				at += n - 1;
			} else {
				char const *from = "ntrvf", *to = "\n\t\r\v\f";
				char const *e = std::char_traits<char>::find(from, 5, c);
				out += e ? to[e - from] : c;
			}
		}
		return out;
	}

	/* the directory a relative path starts from: what -y shows of the descriptor before it */
	std::string directory_before(std::string const &args, size_t quote)
	{
		size_t const close = args.rfind('>', quote), open = args.rfind('<', quote);
		if (close == std::string::npos || open == std::string::npos || open > close
		 || args.find(',', close) > quote || args.compare(open + 1, 1, "/") != 0)
			return "";
		return args.substr(open + 1, close - open - 1);
	}

	/* the path of a failed call, absolute; empty when it names none it can be told by */
	std::string path_of(std::string const &call, std::string const &args)
	{
		size_t at = call == "connect" ? args.find("sun_path=\"") : args.find('"');
		if (at == std::string::npos)
			return "";
		if (call == "connect")
			at += 9;
		size_t const quote = at;
		std::string path = unquoted(args, at);
		if (path.empty() || path[0] == '/')
			return path;
		std::string const dir = directory_before(args, quote);
		return dir.empty() ? "" : (dir == "/" ? "/" : dir + "/") + path;
	}
}


char const component_loads_marker[] = "/ombrel-run: the component is loaded from here on";


void mark_component_loads()
{
	(void)faccessat(AT_FDCWD, component_loads_marker, F_OK, 0);
}


std::vector<Tried_path> tried_paths(std::string const &trace)
{
	static std::regex const line("^(\\d+) +([a-z0-9_]+)\\((.*)\\) += -1 (ENOENT|ENOTDIR|EROFS) .*");
	std::vector<Tried_path> tried;
	std::map<std::string, std::string> unfinished;   /* by process: the line's first half */
	bool in_part = false;
	std::istringstream in(trace);
	for (std::string l; std::getline(in, l); ) {
		std::string const pid = l.substr(0, l.find(' '));
		if (size_t const u = l.find(" <unfinished ...>"); u != std::string::npos) {
			unfinished[pid] = l.substr(0, u);
			continue;
		}
		if (size_t const r = l.find(" resumed>"); r != std::string::npos && unfinished.count(pid)) {
			l = unfinished[pid] + l.substr(r + 9);
			unfinished.erase(pid);
		}
		if (!in_part) {
			in_part = l.find(std::string("\"") + component_loads_marker + "\"") != std::string::npos;
			continue;
		}
		std::smatch m;
		if (!std::regex_match(l, m, line))
			continue;
		std::string const path = path_of(m[2], m[3]);
		if (!path.empty())
			tried.push_back({ path, m[2], m[4] == "EROFS" });
	}
	return tried;
}
