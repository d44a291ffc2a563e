/*
 * The launcher's configuration check over arbitrary bytes: it never
 * crashes, its argv, environ and log lines are those of the builder run
 * on its own, the sub-nodes it lists as taking a slot are as many as the
 * builder fills, the log lines it expects of them are the builder's, it
 * calls malformed exactly what the reader refuses, the sub-nodes it
 * lists are those the reader visits, by name and place, its walk ends
 * where the reader's does (at the root's end tag, or at a start tag whose
 * element the reader finds broken, with the rest counted as unread),
 * every place it names lies in the text, its JSON report parses, and the
 * limited check of a normal run counts the same warnings and shows the
 * first of them, and a string that draws no warning at a glance draws
 * none from the checks themselves. Before the run, every clean configuration of the seed corpus
 * (clean_*) is checked to draw no warning.
 */

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <builder/populate_args_and_env.h>
#include <entry/startup.h>
#include <platform/host.h>
#include <xml/xml_node.h>
#include <ombrel-run/check/built_string.h>
#include <ombrel-run/check/check_configuration.h>
#include <ombrel-run/check/print_report.h>
#include <support/log_capture.h>

#include <fuzz/fuzz_check.h>

namespace {

/* the host log, kept for the whole run */
Log_capture *log_capture;

std::vector<std::string> take_log() { return Log_capture::lines_of(log_capture->take()); }

struct Built
{
	bool configured = false;
	std::vector<std::string> argv, environ, log;
};

/* the builder on its own, as the start-up runs it */
Built build(char const *text, size_t size)
{
	Libc::Env env(text, size);
	int    argc = 0;
	char **argv = nullptr;
	char **envp = nullptr;
	populate_args_and_env(env, argc, argv, envp);

	Built b;
	b.configured = Ombrel::Host::config_hand_overs(env) > 0;
	for (int i = 0; i < argc; i++)
		b.argv.push_back(argv[i]);
	if (b.configured && argc == 0)
		b.argv.push_back(default_program_name);
	for (char **e = envp; e && *e; e++)
		b.environ.push_back(*e);
	b.log = take_log();

	if (argv && (argc > 0 || envp[0])) {
		for (int i = 0; i < argc; i++) free(argv[i]);
		for (char **e = envp; *e; e++) free(*e);
		free(argv);
	}
	return b;
}

std::string printed(void (*print)(Check_report const &, FILE *), Check_report const &report)
{
	char  *buf = nullptr;
	size_t len = 0;
	FILE *out = open_memstream(&buf, &len);
	print(report, out);
	fclose(out);
	std::string const text(buf, len);
	free(buf);
	return text;
}

/* what the seed corpus names clean draws no warning, in --check or a normal run */
void expect_clean_seeds_clean()
{
	unsigned seeds = 0;
	for (auto const &entry : std::filesystem::directory_iterator(CHECK_CORPUS)) {
		std::string const name = entry.path().filename().string();
		if (name.rfind("clean_", 0) != 0)
			continue;
		std::ifstream in(entry.path(), std::ios::binary);
		std::string const text((std::istreambuf_iterator<char>(in)), {});
		for (Check_limits const &limits : { Check_limits { }, Check_limits { false, 50 } }) {
			Check_report const r = check_configuration(name, text.data(), text.size(), limits);
			FUZZ_CHECK(r.status == Check_report::CLEAN && r.diagnostics.empty() && r.warnings() == 0,
			           "the clean seed %s draws %lu warnings, the first: %s", name.c_str(), r.warnings(),
			           r.diagnostics.empty() ? "" : r.diagnostics[0].message.c_str());
		}
		seeds++;
	}
	FUZZ_CHECK(seeds > 0, "no clean seeds in %s", CHECK_CORPUS);
	take_log();
}

} // namespace


extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
	log_capture = new Log_capture;
	expect_clean_seeds_clean();
	return 0;
}


namespace {

/* a normal run's limited check counts the same warnings and keeps the first */
void expect_limited_check_agrees(char const *text, size_t size, Check_report const &report)
{
	Check_report const limited = check_configuration("fuzz", text, size, { false, 3 });
	FUZZ_CHECK(limited.status == report.status && limited.warnings() == report.warnings(),
	           "the limited check counts %lu warnings, the full one %lu", limited.warnings(), report.warnings());
	FUZZ_CHECK(limited.diagnostics.size() <= 3 && limited.sub_nodes.empty(), "the limits are not kept");
	for (size_t i = 0; i < limited.diagnostics.size(); i++) {
		Diagnostic const &shown = limited.diagnostics[i], &full = report.diagnostics[i];
		FUZZ_CHECK(shown.at.line == full.at.line && shown.at.column == full.at.column
		        && shown.message == full.message && shown.hint == full.hint,
		           "the limited check's warning %zu is not the full one's: %s", i, shown.message.c_str());
	}
}

/* a string passed over at a glance is one the checks find nothing in */
void expect_glance_agrees(char const *text, size_t size, Check_report const &report)
{
	for (C_string_list const *strings : { &report.argv, &report.environ })
		for (size_t i = 0; i < strings->size(); i++)
			if (draws_no_warning((*strings)[i], strings == &report.environ)) {
				Check_report told;
				Warnings w(told, text, size, 0);
				Locator locator(text, size);
				Not_utf8 not_utf8 { [] { return 1ul; } };
				tell_built_string(w, { Node_slot::ARGV, i, text, locator }, (*strings)[i],
				                  strings == &report.environ, not_utf8);
				FUZZ_CHECK(told.diagnostics.empty(), "a string passed over draws: %s",
				           told.diagnostics[0].message.c_str());
			}
}

/* the JSON report parses whatever the bytes, laid out as the document it
 * streams would be dumped, and the text report prints */
void expect_reports_print(Check_report const &report)
{
	std::string const streamed = printed(print_json_report, report);
	nlohmann::ordered_json const json = nlohmann::ordered_json::parse(streamed);
	FUZZ_CHECK(json.at("status") == (int)report.status, "JSON status");
	FUZZ_CHECK(json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n" == streamed,
	           "the streamed JSON is not laid out as its document");
	printed(print_text_report, report);
}

/* the vectors and log lines are the builder's, and the sub-nodes take as many slots and lines */
std::vector<Sub_node> expect_builders_vectors(Check_report const &report, Built const &built)
{
	FUZZ_CHECK(report.argv == built.argv, "argv differs from the builder's");
	FUZZ_CHECK(report.environ == built.environ, "environ differs from the builder's");
	FUZZ_CHECK(report.log == built.log, "log differs from the builder's");

	std::vector<Sub_node> sub_nodes;
	report.sub_nodes.for_each(report.log, [&] (Sub_node const &n) { sub_nodes.push_back(n); });
	size_t args = 0, envs = 0;
	std::vector<std::string> expected_log;
	for (Sub_node const &n : sub_nodes) {
		args += n.vector == Node_slot::ARGV;
		envs += n.vector == Node_slot::ENVP;
		expected_log.insert(expected_log.end(), n.log.begin(), n.log.end());
		FUZZ_CHECK(n.at.known(), "a sub-node without a place");
	}
	FUZZ_CHECK(report.default_argv ? args == 0 : args == built.argv.size(),
	           "%zu sub-nodes take argv slots, the builder filled %zu", args, built.argv.size());
	FUZZ_CHECK(envs == built.environ.size(), "%zu sub-nodes take environ slots, the builder filled %zu",
	           envs, built.environ.size());
	FUZZ_CHECK(expected_log == built.log, "the check expects other log lines than the builder writes");

	return sub_nodes;
}

/* a place as an offset into the text, ~0 for one outside it */
class Offsets
{
	private:

		std::vector<size_t> _line_starts { 0 };
		size_t              _size;

	public:

		Offsets(char const *text, size_t size) : _size(size)
		{
			for (size_t i = 0; i < size; i++)
				if (text[i] == '\n')
					_line_starts.push_back(i + 1);
		}

		size_t operator()(Place const &at) const
		{
			if (!at.known() || at.line > _line_starts.size() || at.column < 1)
				return ~(size_t)0;
			size_t const line_end = at.line < _line_starts.size() ? _line_starts[at.line] : _size + 1;
			size_t const o = _line_starts[at.line - 1] + at.column - 1;
			return o < line_end ? o : ~(size_t)0;
		}
};

/* a sub-node's place is the '<' of its start tag */
void expect_sub_nodes_placed(char const *text, size_t size, std::vector<Sub_node> const &sub_nodes,
                             Offsets const &offset)
{
	for (Sub_node const &n : sub_nodes) {
		size_t const o = offset(n.at);
		FUZZ_CHECK(o < size && text[o] == '<', "sub-node <%s> placed at %lu:%lu, not at a '<'",
		           n.name.c_str(), n.at.line, n.at.column);
	}
}

/* the sub-nodes listed are the reader's, and its walk ends where the reader's does */
void expect_readers_walk(char const *text, size_t size, Check_report const &report,
                         std::vector<Sub_node> const &sub_nodes, Offsets const &offset)
{
	Ombrel::Xml_node const root(text, size);
	std::vector<Ombrel::Xml_node::Tag> visited;
	root.visit_sub_nodes([&] (Ombrel::Xml_node const &n) { visited.push_back(n.start_tag()); });
	FUZZ_CHECK(visited.size() == sub_nodes.size(), "%zu sub-nodes listed, the reader visits %zu",
	           sub_nodes.size(), visited.size());
	for (size_t i = 0; i < visited.size() && i < sub_nodes.size(); i++) {
		Ombrel::Xml_node::Token const name = visited[i].name();
		FUZZ_CHECK(offset(sub_nodes[i].at) == (size_t)(visited[i].token().start() - text)
		           && sub_nodes[i].name == std::string(name.start(), name.len()),
		           "sub-node %zu is not the one the reader visits", i);
	}

	using Tag = Ombrel::Xml_node::Tag;
	size_t const end = offset(report.walk_end), root_at = offset(report.root_at);
	FUZZ_CHECK(end < size && text[end] == '<', "the walk's end is not placed at a '<'");
	Tag const end_tag(Ombrel::Xml_node::Token(text + end, size - end));
	Ombrel::Xml_node::Tags const counted(text, size);
	if (report.walk_complete) {
		Tag const root_tag(Ombrel::Xml_node::Token(text + root_at, size - root_at));
		bool const empty_root = root_tag.kind() == Tag::EMPTY;
		FUZZ_CHECK(empty_root ? end == root_at : end_tag.kind() == Tag::END
		           && Ombrel::Xml_scan::same_name(end_tag.name(), root_tag.name()),
		           "a complete walk does not end at the root's end tag");
		FUZZ_CHECK((size_t)counted.sub_node_count == visited.size(), "a complete walk visits %zu of %d",
		           visited.size(), counted.sub_node_count);
	} else {
		FUZZ_CHECK(end_tag.kind() == Tag::START
		           && !Ombrel::Xml_node::Tags(text + end, size - end).valid(),
		           "the walk ends early at a tag that begins a well-formed element, or none");
		FUZZ_CHECK(report.unread + visited.size() + 1 == (size_t)counted.sub_node_count,
		           "%lu unread after %zu visited, of %d", report.unread, visited.size(),
		           counted.sub_node_count);
	}
	for (Diagnostic const &d : report.diagnostics) {
		FUZZ_CHECK(d.severity == Diagnostic::WARNING, "an error in a readable configuration");
		FUZZ_CHECK(offset(d.at) <= size, "place %lu:%lu outside the text", d.at.line, d.at.column);
	}
}

} // namespace


extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
	char const *text = (char const *)data;
	Built const built = build(text, size);
	Check_report const report = check_configuration("fuzz", text, size);
	FUZZ_CHECK(take_log().empty(), "the check's builder run wrote on the component's log");

	expect_limited_check_agrees(text, size, report);
	expect_glance_agrees(text, size, report);
	expect_reports_print(report);

	if (!built.configured) {
		FUZZ_CHECK(report.status == Check_report::MALFORMED, "a text the reader refuses is not malformed");
		FUZZ_CHECK(report.diagnostics.size() == 1 && report.diagnostics[0].severity == Diagnostic::ERROR,
		           "a malformed text has one error");
		return 0;
	}
	FUZZ_CHECK(report.status != Check_report::MALFORMED, "a configuration the reader reads is malformed");
	FUZZ_CHECK((report.status == Check_report::WARNINGS) == (report.warnings() > 0), "status and warnings");

	std::vector<Sub_node> const sub_nodes = expect_builders_vectors(report, built);
	Offsets const offset(text, size);
	expect_sub_nodes_placed(text, size, sub_nodes, offset);
	expect_readers_walk(text, size, report, sub_nodes, offset);
	return 0;
}
