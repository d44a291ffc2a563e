#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <unordered_map>

#include <builder/node_slot.h>

#include <ombrel-run/config_file.h>
#include <ombrel-run/check/builder_run.h>
#include <ombrel-run/check/check_configuration.h>
#include <ombrel-run/check/element_problem.h>
#include <ombrel-run/check/escape.h>
#include <ombrel-run/check/loader_variables.h>
#include <ombrel-run/check/message.h>
#include <ombrel-run/check/near_miss.h>
#include <ombrel-run/check/passed_over.h>

using Ombrel::Xml_node;
using Ombrel::Xml_attribute;

namespace {

	using Tag = Xml_node::Tag;

	std::string name_of(Tag const &tag)
	{
		return std::string(tag.name().start(), tag.name().len());
	}

	Tag tag_at(char const *p, char const *end)
	{
		return Tag(Xml_node::Token(p, (unsigned long)(end - p)));
	}

	/* where a node's text begins and ends, as the reader prints it */
	struct Span : Ombrel::Output
	{
		char const *start = nullptr, *end = nullptr;

		void out_string(char const *s, unsigned long len) override { start = s; end = s + len; }
	};

	/* entity and character references, which arrive as written */
	bool holds_reference(std::string const &s)
	{
		for (size_t amp = s.find('&'); amp != std::string::npos; amp = s.find('&', amp + 1)) {
			size_t i = amp + 1;
			while (i < s.size() && (isalnum((unsigned char)s[i]) || s[i] == '#'))
				i++;
			if (i > amp + 1 && i < s.size() && s[i] == ';')
				return true;
		}
		return false;
	}

	std::string joined(Xml_node const &node, char const *name)
	{
		std::string all;
		node.find_attribute(name, [&] (Xml_attribute const &a) {
			Xml_attribute::Value_text const t = a.value_text();
			all.append(t.start, t.len); });
		return all;
	}

	/* a sub-node that takes a slot, for what only its string shows */
	struct Taken
	{
		Place            at;
		Sub_node::Vector vector;
		unsigned long    index;
	};

	void check_slotless(Warnings &c, Sub_node &entry, Node_slot const &slot,
	                    Xml_node const &node, char const *at)
	{
		/* the attribute most likely meant, for the hint */
		auto hint_for = [&] (char const *wanted, std::string const &fallback) {
			std::string hint = fallback;
			node.for_each_attribute([&] (Xml_attribute const &a) {
				std::string const name(a.name().start(), a.name().len());
				if (near_miss(name, { wanted }))
					hint = "did you mean '" + std::string(wanted) + "' instead of '" + name + "'?";
			});
			return hint;
		};

		if (slot.type == Node_slot::OTHER) {
			entry.why = "not <arg> or <env>";
			if (char const *meant = near_miss(entry.name, { "arg", "env" }))
				c.warn(at, cat({ "<", entry.name, "> takes no slot: element names compare exactly" }),
				       cat({ "did you mean <", meant, ">?" }));
			return;
		}

		if (slot.type == Node_slot::ARG) {
			entry.why = "no 'value' attribute";
			c.warn(at, "<arg> has no 'value' attribute and takes no argv slot",
			       hint_for("value", "write <arg value=\"...\"/>"));
			return;
		}

		bool const key = slot.keys > 0, value = slot.values > 0;
		entry.why = !key && !value ? "no 'key' and no 'value' attribute"
		          : !key ? "no 'key' attribute" : "no 'value' attribute";
		std::string hint = !key ? hint_for("key", "") : "";
		if (!value && hint.empty())
			hint = hint_for("value", "");
		c.warn(at, "<env> has " + std::string(entry.why) + " and takes no environ slot",
		       hint.empty() ? "write <env key=\"...\" value=\"...\"/>" : hint);

		if (!key)   entry.log.push_back("<env> node lacks 'key' attribute");
		if (!value) entry.log.push_back("<env> node lacks 'value' attribute");
	}
}


Check_report check_configuration(std::string const &file, char const *text,
                                 unsigned long len, int log_fd, Check_limits const &limits)
{
	Check_report report;
	report.file = file;

	Warnings c(report, text, len, limits.max_warnings);

	/* the configuration node as the environment hands it over */
	std::optional<Xml_node> root;
	if (len < Xml_node::Token::MAX_TEXT_LEN) {
		try { root.emplace(text, len); }
		catch (Xml_attribute::Invalid_syntax) { }
	}
	if (!root) {
		Config_problem problem;
		check_config(text, len, problem);
		report.status = Check_report::MALFORMED;
		report.diagnostics.push_back({ Diagnostic::ERROR,
			problem.at ? c.locator.at(problem.at) : Place { }, problem.message, "" });
		return report;
	}

	Span root_span;
	root->print_text(root_span);
	char const *const root_at = Xml_node::find_tag(Xml_node::Token(text, len)).start();
	Tag const root_tag = tag_at(root_at, c.end);
	char const *const root_after = root_tag.next_token().start();
	char const *const root_end   = root_span.end;
	bool const root_has_content  = root_tag.kind() == Tag::START;
	report.root    = name_of(root_tag);
	report.root_at = c.locator.at(root_at);

	tell_before_root(c, text, root_at);

	/* the walk over the direct sub-nodes, the builder's own, which tells
	 * what it passes over between them */
	unsigned long args = 0, envs = 0;  /* slots taken so far */
	std::vector<Taken> taken;
	char const *from = root_after;
	unsigned long visited = 0;
	Between_sub_nodes gap(c, report.root);

	root->visit_sub_nodes([&] (Xml_node const &node) {
		Span span;
		node.print_text(span);

		Tag const &start = node.start_tag();
		char const *const at = start.token().start();
		bool const has_content = start.kind() == Tag::START;

		Sub_node entry;
		entry.at   = c.locator.at(at);
		entry.name = name_of(start);

		Node_slot const slot = Node_slot::of(node);
		switch (slot.vector()) {
		case Node_slot::ARGV:
			entry.vector = Sub_node::ARGV;
			entry.index  = args++;
			if (slot.values > 1)
				c.warn(at, "'value' is given " + std::to_string(slot.values)
				           + " times: the last one wins");
			break;
		case Node_slot::ENVP:
			entry.vector = Sub_node::ENVIRON;
			entry.index  = envs++;
			if (slot.keys > 1 || slot.values > 1)
				c.warn(at, std::string(slot.keys > 1 ? "'key'" : "'value'") + " is given "
				           + std::to_string(std::max(slot.keys, slot.values))
				           + " times: their texts are joined");
			if (slot.keys > 1 || memchr(slot.key.start, '=', slot.key.len)) {
				std::string const key = joined(node, "key");
				if (key.find('=') != std::string::npos)
					c.warn(at, "the key " + quoted(key) + " holds '=': the variable is named "
					           + quoted(key.substr(0, key.find('='))));
			}
			break;
		case Node_slot::NONE:
			check_slotless(c, entry, slot, node, at);
			break;
		}

		/* <arg> and <env> deeper down are never visited */
		if (has_content) {
			char const *const content = start.next_token().start();
			char const *end_tag = span.end;
			while (end_tag > content && *--end_tag != '<') { }
			tell_nested(c, entry.name, at, content, end_tag);
		}

		if (entry.vector != Sub_node::NONE)
			taken.push_back({ entry.at, entry.vector, entry.index });
		if (limits.list_sub_nodes)
			report.sub_nodes.push_back(std::move(entry));
		from = span.end;
		visited++;
		gap.next_stretch();
	}, gap);

	/* the walk ends at the root's end tag, or early at a broken element:
	 * the tag after the last sub-node, which the walk told when it
	 * reached it (it does not walk a configuration without sub-nodes) */
	if (root_has_content) {
		Xml_node::Walk walk(Xml_node::Token(from, (unsigned long)(c.end - from)));
		char const *const broken_or_end = gap.reached_tag() ? walk.next().token().start()
		                                                    : walk.next(gap).token().start();
		char const *root_end_tag = root_end;
		while (*--root_end_tag != '<') { }
		char const *const broken = broken_or_end;
		report.walk_end = c.locator.at(broken);
		bool const early = broken != root_end_tag;
		if (early) {
			report.walk_complete = false;
			unsigned long const counted = (unsigned long)Xml_node::Tags(text, len).sub_node_count;
			report.unread = counted > visited ? counted - visited - 1 : 0;
			Element_problem const why = element_problem(text, broken, c.end, c.locator);
			c.warn(broken, "the walk over the sub-nodes ends at <" + name_of(tag_at(broken, c.end))
			       + ">, which is not a well-formed element (at " + place_text(c.locator.at(why.at)) + ", "
			       + why.message + "): the " + std::to_string(report.unread) + " element"
			       + (report.unread == 1 ? "" : "s") + " after it " + (report.unread == 1 ? "is" : "are")
			       + " not read");
		}
	} else
		report.walk_end = report.root_at;

	tell_after_root(c, report.root, root_end);

	/* what main and the log will receive, from the builder itself */
	Builder_result built = run_builder(text, len, log_fd, limits.builder_log);
	report.argv         = std::move(built.argv);
	report.environ      = std::move(built.environ);
	report.log          = std::move(built.log);
	report.default_argv = built.default_argv;

	/* what only the built strings show, told in document order */
	size_t const walked = report.diagnostics.size();
	std::unordered_map<std::string_view, Place> keys;
	for (Taken const &n : taken) {
		bool const arg = n.vector == Sub_node::ARGV;
		std::vector<std::string> const &strings = arg ? report.argv : report.environ;
		if (n.index >= strings.size())
			continue;

		std::string const &entry = strings[n.index];
		if (holds_reference(entry))
			c.warn(n.at, cat({ Sub_node::slot(n.vector, n.index), " is ", quoted(entry),
			                   ": entity references arrive as written, not decoded" }),
			       "write the characters themselves");
		if (arg)
			continue;

		std::string_view const key = std::string_view(entry).substr(0, entry.find('='));
		tell_code_loading_variable(c, n.at, Sub_node::slot(n.vector, n.index), key, limits.privileged);
		if (key.empty())
			c.warn(n.at, cat({ Sub_node::slot(n.vector, n.index), " is ", quoted(entry), ": its key is empty" }));
		else if (auto const [first, added] = keys.emplace(key, n.at); !added)
			c.warn(n.at, cat({ "the key ", quoted(key), " is set again, first at ", place_text(first->second),
			                   ": getenv returns the first, while env(1) and shells take the last" }));
	}

	/* the builder logs only while it fills the vectors, which it does
	 * not when nothing takes a slot */
	if (args == 0 && envs == 0)
		for (Sub_node &n : report.sub_nodes)
			n.log.clear();

	/* both runs are in document order: merged, they are too */
	auto const earlier = [] (Diagnostic const &a, Diagnostic const &b) {
		return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column; };
	std::inplace_merge(report.diagnostics.begin(), report.diagnostics.begin() + (long)walked,
	                   report.diagnostics.end(), earlier);
	if (!std::is_sorted(report.diagnostics.begin(), report.diagnostics.end(), earlier))
		std::stable_sort(report.diagnostics.begin(), report.diagnostics.end(), earlier);

	report.status = report.warnings() ? Check_report::WARNINGS : Check_report::CLEAN;
	return report;
}
