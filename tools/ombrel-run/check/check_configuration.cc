#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>

#include <builder/node_slot.h>

#include <ombrel-run/check/builder_run.h>
#include <ombrel-run/check/built_string.h>
#include <ombrel-run/check/check_configuration.h>
#include <ombrel-run/check/config_problem.h>
#include <ombrel-run/check/element_problem.h>
#include <ombrel-run/check/escape.h>
#include <ombrel-run/check/key_places.h>
#include <ombrel-run/check/loader_variables.h>
#include <ombrel-run/check/message.h>
#include <ombrel-run/check/near_miss.h>
#include <ombrel-run/check/passed_over.h>
#include <ombrel-run/check/slot_strings.h>
#include <ombrel-run/check/tag_at.h>
#include <ombrel-run/check/warnings.h>

using Ombrel::Xml_node;
using Ombrel::Xml_attribute;

namespace {

	using Tag = Xml_node::Tag;

	/* where a node's text begins and ends, as the reader prints it */
	struct Span : Ombrel::Output
	{
		char const *start = nullptr, *end = nullptr;

		void out_string(char const *s, unsigned long len) override { start = s; end = s + len; }
	};

	std::string joined(Xml_node const &node, char const *name)
	{
		std::string all;
		node.find_attribute(name, [&] (Xml_attribute const &a) {
			Xml_attribute::Value_text const t = a.value_text();
			all.append(t.start, t.len); });
		return all;
	}

	/* whether a direct sub-node of 'node' is a <'type'> */
	bool holds_sub_node(Xml_node const &node, char const *type)
	{
		bool found = false;
		node.visit_sub_nodes([&] (Xml_node const &n) { found |= n.type_is(type); });
		return found;
	}

	using Kind = Sub_node_list::Kind;

	/* why a sub-node takes no slot, and what its attributes show */
	Kind check_slotless(Warnings &c, std::string_view name, Node_slot const &slot,
	                    Xml_node const &node, char const *at)
	{
		/* the attribute most likely meant, for the hint */
		auto hint_for = [&] (char const *wanted, std::string const &fallback) {
			std::string hint = fallback;
			node.for_each_attribute([&] (Xml_attribute const &a) {
				std::string const name(a.name().start(), a.name().len());
				/* 'name' is what other formats call an environment variable's key */
				bool const synonym = !strcmp(wanted, "key") && name == "name";
				if (synonym || near_miss(name, { wanted }))
					hint = "did you mean '" + std::string(wanted) + "' instead of '" + name + "'?";
			});
			return hint;
		};

		if (slot.type == Node_slot::OTHER) {
			char const *const meant = near_miss(name, { "arg", "env" });
			if (!meant)
				return Sub_node_list::OTHER;

			/* <args><arg .../></args>: the elements meant are inside it */
			if (holds_sub_node(node, meant))
				c.warn(at, cat({ "<", name, "> takes no slot, nor do the <", meant, "> elements inside it: "
				                 "only direct sub-nodes of <", c.report.root, "> are read" }),
				       cat({ "unwrap them: write each <", meant, "> directly inside <", c.report.root,
				             "> and drop <", name, ">" }));
			else
				c.warn(at, cat({ "<", name, "> takes no slot: element names compare exactly" }),
				       cat({ "did you mean <", meant, ">?" }));
			return Sub_node_list::OTHER;
		}

		if (slot.type == Node_slot::ARG) {
			c.warn(at, "<arg> has no 'value' attribute and takes no argv slot",
			       hint_for("value", "write <arg value=\"...\"/>"));
			return Sub_node_list::ARG_WITHOUT_VALUE;
		}

		bool const key = slot.keys > 0, value = slot.values > 0;
		char const *const why = !key && !value ? "no 'key' and no 'value' attribute"
		                      : !key ? "no 'key' attribute" : "no 'value' attribute";
		std::string hint = !key ? hint_for("key", "") : "";
		if (!value && hint.empty())
			hint = hint_for("value", "");
		c.warn(at, "<env> has " + std::string(why) + " and takes no environ slot",
		       hint.empty() ? "write <env key=\"...\" value=\"...\"/>" : hint);

		/* the builder's lines for it follow from the kind */
		return !key && !value ? Sub_node_list::ENV_WITHOUT_KEY_AND_VALUE
		     : !key ? Sub_node_list::ENV_WITHOUT_KEY : Sub_node_list::ENV_WITHOUT_VALUE;
	}


	/* the report on a text whose configuration node the reader refuses */
	void check_malformed(Check_report &report, Warnings &c, char const *text, unsigned long len)
	{
		Config_problem problem;
		check_config(text, len, problem);
		report.status = Check_report::MALFORMED;
		report.diagnostics.push_back({ Diagnostic::ERROR,
			problem.at ? c.locator.at(problem.at) : Place { }, problem.message, problem.hint });
	}


	/* the configuration element, where the walks over its text begin and end */
	struct Root
	{
		Xml_node const &node;
		char const     *at;            /* the '<' of its start tag */
		char const     *after;         /* behind its start tag */
		char const     *end;           /* behind the element */
		bool            has_content;   /* not an empty-element tag */
	};

	/* the configuration element, and what lies in front of it */
	Root check_root(Warnings &c, Xml_node const &node, char const *text)
	{
		Span span;
		node.print_text(span);
		Tag const &start = node.start_tag();
		Root const root { node, start.token().start(), start.next_token().start(), span.end,
		                  start.kind() == Tag::START };

		c.report.root    = name_of(start);
		c.report.root_at = c.locator.at(root.at);
		tell_before_root(c, text, root.at);
		return root;
	}


	/*
	 * What the walk over the sub-nodes tells: what lies between them, and
	 * of each start tag the slot it takes, as the builder's walk takes it.
	 * Kept out of the walk, which is large: inside it the compiler calls
	 * the name comparisons, here it writes them in place.
	 */
	struct Told : Between_sub_nodes
	{
		Node_slot::Observer slot_of { };

		using Between_sub_nodes::Between_sub_nodes;

		__attribute__((noinline)) void name(char const *name, unsigned long len)
		{
			Between_sub_nodes::name(name, len);
			slot_of.name(name, len);
		}

		__attribute__((noinline)) void attribute(Ombrel::Xml_scan::Attribute const &a)
		{
			slot_of.attribute(a);
		}
	};


	/* the direct sub-nodes as the builder's walk visits them */
	class Sub_node_walk
	{
		private:

			Warnings           &_c;
			Check_limits const &_limits;
			Told                _gap;

			unsigned long _args = 0, _envs = 0;  /* slots taken so far */

			/* behind the last sub-node visited, or when that is an empty
			 * element, '_last_empty', its tag, whose end is found only when
			 * asked for */
			char const *_from;
			char const *_last_empty = nullptr;

			/* the slot the node takes, or why it takes none, and what its
			 * attributes alone show */
			Kind _check_slot(std::string_view name, Node_slot const &slot, Xml_node const &node,
			                 char const *at)
			{
				switch (slot.vector()) {
				case Node_slot::ARGV:
					_args++;
					if (slot.values > 1)
						_c.warn(at, "'value' is given " + std::to_string(slot.values)
						            + " times: the last one wins");
					return Sub_node_list::ARG;
				case Node_slot::ENVP:
					_envs++;
					if (slot.keys > 1 || slot.values > 1)
						_c.warn(at, std::string(slot.keys > 1 ? "'key'" : "'value'") + " is given "
						            + std::to_string(std::max(slot.keys, slot.values))
						            + " times: their texts are joined");
					if (slot.keys > 1 || memchr(slot.key.start, '=', slot.key.len)) {
						std::string const key = joined(node, "key");
						if (key.find('=') != std::string::npos)
							_c.warn(at, "the key " + quoted(key) + " holds '=': the variable is named "
							            + quoted(key.substr(0, key.find('='))));
					}
					return Sub_node_list::ENV;
				case Node_slot::NONE:
					break;
				}
				return check_slotless(_c, name, slot, node, at);
			}

			char const *_behind_last()
			{
				if (_last_empty) {
					_from = tag_at(_last_empty, _c.end).next_token().start();
					_last_empty = nullptr;
				}
				return _from;
			}

		public:

			Sub_node_list nodes;
			Slot_strings  argv, environ;  /* without the builder's run */
			unsigned long visited = 0;

			Sub_node_walk(Warnings &c, Check_limits const &limits, Root const &root,
			              char const *text, unsigned long len)
			: _c(c), _limits(limits), _gap(c, c.report.root), _from(root.after), nodes(text, len),
			  argv(limits.builder_log ? 0 : len), environ(limits.builder_log ? 0 : len) { }

			void visit(Xml_node const &node)
			{
				Tag const &start = node.start_tag();
				char const *const at = start.token().start();
				std::string_view const name(start.name().start(), start.name().len());

				/* --check takes the slot from the node, a start from what the
				 * walk told of its tag, as the builder does: the check fuzzer
				 * holds the two equal */
				Node_slot const slot = _limits.builder_log ? Node_slot::of(node) : _gap.slot_of.slot;
				nodes.add(at, _check_slot(name, slot, node, at));
				if (!_limits.builder_log && slot.vector() != Node_slot::NONE)
					(slot.vector() == Node_slot::ARGV ? argv : environ).add(node, slot);

				if (start.kind() == Tag::START) {
					Span span;
					node.print_text(span);
					_from = span.end;
					_last_empty = nullptr;

					/* <arg> and <env> deeper down are never visited */
					char const *const content = start.next_token().start();
					char const *end_tag = span.end;
					while (end_tag > content && *--end_tag != '<') { }
					tell_nested(_c, std::string(name), at, content, end_tag);
				} else
					_last_empty = at;

				visited++;
				_gap.next_stretch();
			}

			void walk(Xml_node const &root)
			{
				root.visit_sub_nodes([&] (Xml_node const &node) { visit(node); }, _gap);
			}

			bool slots_taken() const { return _args || _envs; }

			/*
			 * The tag after the last sub-node, at which the walk ended: the
			 * root's end tag, or a broken element. The walk told what lies
			 * in front of it, except in a root without sub-nodes, which it
			 * does not walk.
			 */
			char const *end_of_walk()
			{
				char const *const from = _behind_last();
				Xml_node::Walk rest(Xml_node::Token(from, (unsigned long)(_c.end - from)));
				return (_gap.reached_tag() ? rest.next() : rest.next(_gap)).token().start();
			}
	};


	/* the walk ends at the root's end tag, or early at a broken element */
	void check_walk_end(Warnings &c, Root const &root, Sub_node_walk &walk,
	                    char const *text, unsigned long len, bool list_sub_nodes)
	{
		Check_report &report = c.report;
		if (!root.has_content) {
			report.walk_end = report.root_at;
			return;
		}

		char const *const stop = walk.end_of_walk();
		char const *root_end_tag = root.end;
		while (*--root_end_tag != '<') { }
		if (stop == root_end_tag) {
			/* shown only beside the sub-nodes: placed only for them */
			if (list_sub_nodes)
				report.walk_end = c.locator.at(stop);
			return;
		}
		report.walk_end = c.locator.at(stop);

		report.walk_complete = false;
		unsigned long const counted = (unsigned long)Xml_node::Tags(text, len).sub_node_count;
		report.unread = counted > walk.visited ? counted - walk.visited - 1 : 0;
		Element_problem const why = element_problem(text, stop, c.end, c.locator);
		c.warn(stop, "the walk over the sub-nodes ends at <" + name_of(tag_at(stop, c.end))
		       + ">, which is not a well-formed element (at " + place_text(c.locator.at(why.at)) + ", "
		       + why.message + "): the " + std::to_string(report.unread) + " element"
		       + (report.unread == 1 ? "" : "s") + " after it " + (report.unread == 1 ? "is" : "are")
		       + " not read", why.hint);
	}


	/* the builder's strings, read as the texts' 'Slot_strings' are */
	struct Built_strings
	{
		C_string_list const &list;

		size_t size() const { return list.size(); }

		std::string_view key(size_t i) const { return list[i].substr(0, list[i].find('=')); }

		bool draws_no_warning(size_t i) const { return ::draws_no_warning(list[i]); }

		std::string_view whole(size_t i, std::string &) const { return list[i]; }
	};


	/* an environment key set again by the sub-node at 'at', first by the one at 'first' */
	struct Key_again
	{
		char const *at, *first;
		size_t      index;     /* of the entry */
	};


	/*
	 * The keys set again, each the last warning of its sub-node's, so told
	 * after the other warnings of the strings: the first places are found
	 * in one pass in document order, and only for these
	 */
	template <typename STRINGS>
	void tell_keys_set_again(Warnings &c, std::vector<Key_again> const &again, STRINGS const &environ,
	                         char const *text, unsigned long len)
	{
		if (again.empty())
			return;
		std::vector<char const *> firsts;
		for (Key_again const &a : again)
			firsts.push_back(a.first);
		std::sort(firsts.begin(), firsts.end());
		firsts.erase(std::unique(firsts.begin(), firsts.end()), firsts.end());
		std::vector<Place> first_places;
		Locator locator(text, len);
		for (char const *first : firsts)
			first_places.push_back(locator.at(first));

		Locator here(text, len);
		for (Key_again const &a : again) {
			size_t const f = (size_t)(std::lower_bound(firsts.begin(), firsts.end(), a.first) - firsts.begin());
			c.warn(here.at(a.at), cat({ "the key ", quoted(environ.key(a.index)), " is set again, first at ",
			                            place_text(first_places[f]), ": getenv returns the first, while "
			                            "env(1) and shells take the last" }));
		}
	}


	/*
	 * What only the built strings show, told in document order: of the
	 * builder's strings ('Built_strings') or those the texts give
	 * ('Slot_strings')
	 */
	template <typename STRINGS>
	void check_texts(Warnings &c, Sub_node_list const &nodes, STRINGS const &argv,
	                 STRINGS const &environ, char const *text, unsigned long len, bool privileged)
	{
		Key_places keys(environ, text);
		std::vector<Key_again> again;
		Not_utf8 not_utf8 { [&] {
			unsigned long n = 0;
			std::string whole;
			for (STRINGS const *strings : { &argv, &environ })
				for (size_t i = 0; i < strings->size(); i++)
					n += !valid_utf8(strings->whole(i, whole));
			return n; } };
		std::string whole;  /* of a string joined from its texts */
		Locator locator(text, len);
		for (Sub_node_list::Walk walk(nodes); !walk.done(); ) {
			Sub_node_list::Entry const n = walk.next();
			if (n.vector == Sub_node::NONE)
				continue;
			bool const arg = n.vector == Sub_node::ARGV;
			STRINGS const &strings = arg ? argv : environ;
			if (n.index >= strings.size())
				continue;

			String_slot const slot { n.vector, n.index, n.at, locator };
			if (arg && n.index == 0)
				tell_program_name(c, slot, strings.whole(0, whole));
			if (!strings.draws_no_warning(n.index))
				tell_built_string(c, slot, strings.whole(n.index, whole), !arg, not_utf8);
			if (arg)
				continue;

			std::string_view const key = strings.key(n.index);
			tell_code_loading_variable(c, slot, key, privileged);
			if (key.empty())
				c.warn(slot.place(), cat({ slot.name(), " is ", quoted(strings.whole(n.index, whole)),
				                           ": its key is empty" }));
			else if (char const *const first = keys.first(n.index, n.at))
				again.push_back({ n.at, first, n.index });
		}
		tell_keys_set_again(c, again, environ, text, len);
	}


	C_string_list c_strings(Slot_strings const &strings)
	{
		C_string_list list;
		list.reserve(strings.size());
		std::string whole;
		for (size_t i = 0; i < strings.size(); i++)
			list.push_back(strings.whole(i, whole));
		return list;
	}


	/*
	 * The walk's diagnostics and, from 'walked' on, those of the built
	 * strings, in document order, the walk's first at one place: both runs
	 * are nearly always in document order, so merged they are; else (a
	 * broken tag's problem placed past what follows it, a key set again
	 * told last) sorted
	 */
	void order_diagnostics(Check_report &report, size_t walked)
	{
		auto const earlier = [] (Diagnostic const &a, Diagnostic const &b) {
			return a.at.line != b.at.line ? a.at.line < b.at.line : a.at.column < b.at.column; };
		auto const begin = report.diagnostics.begin(), middle = begin + (long)walked,
		           end = report.diagnostics.end();
		if (std::is_sorted(begin, middle, earlier) && std::is_sorted(middle, end, earlier))
			std::inplace_merge(begin, middle, end, earlier);
		else
			std::stable_sort(begin, end, earlier);
	}
}


Check_report check_configuration(std::string const &file, char const *text,
                                 unsigned long len, int log_fd, Check_limits const &limits)
{
	Check_report report;
	report.file = file;
	Warnings c(report, text, len, limits.max_warnings);

	/* the configuration node as the environment hands it over */
	std::optional<Xml_node> node;
	if (len < Xml_node::Token::MAX_TEXT_LEN) {
		try { node.emplace(text, len); }
		catch (Xml_attribute::Invalid_syntax) { }
	}
	if (!node) {
		check_malformed(report, c, text, len);
		return report;
	}

	Root const root = check_root(c, *node, text);
	Sub_node_walk walk(c, limits, root, text, len);
	walk.walk(*node);
	check_walk_end(c, root, walk, text, len, limits.list_sub_nodes);
	tell_after_root(c, report.root, root.end);

	/* what main and the log will receive: from the builder itself when its
	 * log is asked for, else from the texts the walk took, checked where
	 * they are and copied only when asked for */
	size_t const walked = report.diagnostics.size();
	if (limits.builder_log) {
		Builder_result built = run_builder(text, len, log_fd);
		report.argv         = std::move(built.argv);
		report.environ      = std::move(built.environ);
		report.log          = std::move(built.log);
		report.default_argv = built.default_argv;
		check_texts(c, walk.nodes, Built_strings { report.argv }, Built_strings { report.environ },
		            text, len, limits.privileged);
	} else {
		check_texts(c, walk.nodes, walk.argv, walk.environ, text, len, limits.privileged);
		report.default_argv = walk.argv.empty();
		if (limits.vectors) {
			report.argv    = c_strings(walk.argv);
			report.environ = c_strings(walk.environ);
			if (report.default_argv)
				report.argv.push_back("vireon");  /* what the start-up gives main */
		}
	}

	if (!walk.slots_taken())
		walk.nodes.without_builder_lines();
	if (limits.list_sub_nodes)
		report.sub_nodes = std::move(walk.nodes);

	order_diagnostics(report, walked);
	report.status = report.warnings() ? Check_report::WARNINGS : Check_report::CLEAN;
	return report;
}
