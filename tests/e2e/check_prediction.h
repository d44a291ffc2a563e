#pragma once

/*
 * What the report component prints for argv and environ, and the
 * warnings a normal run prints, as predicted by 'ombrel-run --check
 * --json': both must agree byte for byte.
 */

#include <string>

#include <nlohmann/json.hpp>

#include <support/process.h>

inline std::string from_hex(std::string const &hex)
{
	std::string bytes;
	for (size_t i = 0; i + 1 < hex.size(); i += 2)
		bytes += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
	return bytes;
}

/* the report's lines from "argc=" through the environment's terminating line */
inline std::string predicted_report(nlohmann::json const &check)
{
	std::string out;
	auto const &argv = check.at("argv");
	out += "argc=" + std::to_string(argv.size()) + "\n";
	for (size_t i = 0; i < argv.size(); i++)
		out += "argv[" + std::to_string(i) + "]=" + from_hex(argv[i].at("hex")) + "\n";
	out += "argv[" + std::to_string(argv.size()) + "]=null\n";
	if (!from_hex(argv[0].at("hex")).empty())
		out += "argv[0] writable=yes\n";
	out += "envp is environ=yes\n";

	auto const &environ = check.at("environ");
	for (size_t i = 0; i < environ.size(); i++)
		out += "environ[" + std::to_string(i) + "]=" + from_hex(environ[i].at("hex")) + "\n";
	return out + "environ[" + std::to_string(environ.size()) + "]=null\n";
}

/* the warning lines of a normal run: the first 'shown', then how many more there are */
inline std::string predicted_warnings(nlohmann::json const &check, size_t shown = 50)
{
	std::string const file = check.at("file");
	std::string out;
	auto const &diagnostics = check.at("diagnostics");
	for (size_t i = 0; i < diagnostics.size() && i < shown; i++) {
		auto const &d = diagnostics[i];
		out += "ombrel-run: " + file + ":";
		if (!d.at("place").is_null())
			out += std::to_string(d.at("place").at("line").get<unsigned long>()) + ":"
			     + std::to_string(d.at("place").at("column").get<unsigned long>()) + ":";
		out += " warning: " + d.at("message").get<std::string>();
		if (!d.at("hint").is_null())
			out += "; " + d.at("hint").get<std::string>();
		if (!d.at("kind").is_null())
			out += " [-W" + d.at("kind").get<std::string>() + "]";
		out += "\n";
	}
	if (diagnostics.size() > shown)
		out += "ombrel-run: " + file + ": warning: " + std::to_string(diagnostics.size() - shown)
		     + " more warnings not shown; --check shows them all\n";
	return out;
}

/* the lines of 'err' that the launcher wrote, not the component's log */
inline std::string launcher_lines(std::string const &err)
{
	std::string out;
	for (size_t at = 0; at < err.size(); ) {
		size_t const end = std::min(err.find('\n', at), err.size() - 1) + 1;
		if (err.compare(at, 12, "ombrel-run: ") == 0)
			out += err.substr(at, end - at);
		at = end;
	}
	return out;
}

struct Agreement
{
	bool        agrees;
	std::string why;
};

/* --check on the file against what the component receives when started
 * with it; 'options' are given to both */
inline Agreement check_agrees_with_component(std::string const &launcher, std::string const &component,
                                             std::string const &config,
                                             std::vector<std::string> const &options = { })
{
	std::vector<std::string> check_args { launcher, "--check", "--json", "--config", config };
	std::vector<std::string> run_args   { launcher, "--config", config };
	check_args.insert(check_args.end(), options.begin(), options.end());
	run_args.insert(run_args.end(), options.begin(), options.end());
	run_args.push_back(component);
	Process_result const check = run_process(check_args);
	nlohmann::json const report = nlohmann::json::parse(check.out);
	Process_result const run = run_process(run_args);

	if (report.at("status") == 125) {
		if (run.status == 125 && run.out.empty())
			return { true, "" };
		return { false, "--check refuses it, the launcher does not: " + run.err };
	}
	if (check.status != report.at("status"))
		return { false, "--check's exit status is not the report's status" };

	std::string const predicted = predicted_report(report);
	if (run.out.rfind(predicted, 0) != 0)
		return { false, "--check predicts\n" + predicted + "the component received\n" + run.out };

	std::string const warnings = predicted_warnings(report);
	if (launcher_lines(run.err) != warnings)
		return { false, "--check predicts the warnings\n" + warnings + "a normal run printed\n" + run.err };
	return { true, "" };
}
