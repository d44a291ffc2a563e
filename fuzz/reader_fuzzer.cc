/*
 * The reader over arbitrary bytes, as a text of exactly their length:
 * every answer stays inside the buffer, probes agree with constructors,
 * navigation throws only what it may, and the plain reference reader
 * answers alike.
 */

#include <cstdint>
#include <string>
#include <vector>

#include <xml/xml_node.h>

#include <support/reader_comparison.h>
#include <fuzz/fuzz_check.h>

using Ombrel::Xml_attribute;
using Ombrel::Xml_node;
using Token = Xml_node::Token;

namespace {

// Bounds of the current input, set anew by each run before any check compares a pointer with them.
char const *text_start;
char const *text_end;

void check_token(Token const &t)
{
	// A token without a start has no position to compare, so it passes.
	if (!t.start())
		return;
	FUZZ_CHECK(t.start() >= text_start && t.start() <= text_end, "token outside the text");
	// Holds only for tokens built over the whole rest of the input: at offset 3 of 10 bytes the
	// maximum length must be 7.
	FUZZ_CHECK(t.max_len() == (unsigned long)(text_end - t.start()), "maximum length is not the rest");
	FUZZ_CHECK(t.len() <= t.max_len(), "token longer than its maximum length");
}

struct Checked_output : Ombrel::Output
{
	char const   *base;
	int           calls = 0;

	explicit Checked_output(char const *base) : base(base) { }

	void out_string(char const *s, unsigned long n) override
	{
		calls++;
		FUZZ_CHECK(s == base, "printed text does not start at the node's base");
		FUZZ_CHECK(s >= text_start && n <= (unsigned long)(text_end - s), "printed text leaves the buffer");
	}
};

/* the node's base: where its printed text starts */
char const *base_of(Xml_node const &n)
{
	// Learns the base by letting the node print itself and keeping the pointer passed to the
	// output.
	struct : Ombrel::Output {
		char const *start = nullptr;
		void out_string(char const *s, unsigned long) override { start = s; }
	} out;
	n.print_text(out);
	return out.start;
}

// Checks one node and appends the bases of its next sibling and its sub-nodes to 'work', for the
// caller's loop to rebuild and check in turn.
void check_node(Xml_node const &n, std::vector<char const *> &work)
{
	char const *const base = base_of(n);
	// Reaches to the end of the input, not of the element, since check_token compares maximum
	// lengths with that end.
	unsigned long const rest = (unsigned long)(text_end - base);
	Xml_node::Tags const tags(base, rest);
	FUZZ_CHECK(tags.valid(), "constructed node with invalid tags");
	check_token(tags.start_tag.token());
	check_token(tags.start_tag.name());
	check_token(tags.end_tag.token());

	Checked_output out(base);
	n.print_text(out);
	FUZZ_CHECK(out.calls == 1, "print_text wrote %d runs", out.calls);

	std::string const name(tags.start_tag.name().start(), tags.start_tag.name().len());
	FUZZ_CHECK(n.type_is(name.c_str()), "node is not of its own type");

	bool any = false;
	for (char const *query : { "value", "key", name.c_str() }) {
		int matches = 0;
		n.find_attribute(query, [&] (Xml_attribute const &a) {
			matches++;
			check_token(a.name());
			check_token(a.value());
			auto const v = a.value_text();
			FUZZ_CHECK(v.start >= text_start && v.start + v.len <= text_end, "value text leaves the buffer");
		});
		// Duplicate attributes can match more than once, so only zero or non-zero is compared.
		FUZZ_CHECK(n.has_attribute(query) == (matches > 0), "has_attribute disagrees with find_attribute");
		any |= matches > 0;
	}
	// One direction only: a node whose sole attribute has a name not queried leaves 'any' false.
	if (any)
		FUZZ_CHECK(n.has_attribute(), "an attribute was found, but the node has none");

	// Asked before next(), so that a found sibling and the exception can each be held against the
	// answer.
	bool const last = n.last();
	try {
		Xml_node const next = n.next();
		FUZZ_CHECK(!last, "next() found a sibling that last() denied");
		work.push_back(base_of(next));
	}
	catch (Xml_node::Nonexistent_sub_node const &) {
		FUZZ_CHECK(last, "next() found no sibling, last() did");
	}

	int visited = 0;
	n.visit_sub_nodes([&] (Xml_node const &sub) {
		visited++;
		work.push_back(base_of(sub));
	});
	// An upper bound, as the walk can end early at a sub-node whose element is broken.
	FUZZ_CHECK(visited <= tags.sub_node_count, "visited %d of %d sub-nodes", visited, tags.sub_node_count);
}

} // namespace


extern "C" int LLVMFuzzerTestOneInput(uint8_t const *data, size_t size)
{
	char const *text = (char const *)data;
	text_start = text;
	text_end   = text + size;

	/* the token walk stays in the buffer and ends */
	Token t(text, size);
	// Each non-empty token must advance by at least one byte, so more than 'size' steps mean that
	// the walk is stuck.
	for (unsigned long steps = 0; t.len(); steps++) {
		check_token(t);
		FUZZ_CHECK(steps <= size, "token walk does not end");
		t = t.next();
	}

	/* probes agree with constructors at the first positions */
	for (size_t i = 0; i <= size && i < 64; i++) {
		// With 'i' equal to 'size' the rest is empty, and probe and constructor must agree there
		// too.
		Token const at(text + i, size - i);
		bool throws = false;
		try { Xml_attribute a(at); (void)a; } catch (Xml_attribute::Invalid_syntax const &) { throws = true; }
		FUZZ_CHECK(Xml_attribute::valid_at(at) == !throws, "attribute probe disagrees at %zu", i);

		bool const valid = Xml_node::Tags(text + i, size - i).valid();
		throws = false;
		try { Xml_node n(text + i, size - i); (void)n; } catch (Xml_attribute::Invalid_syntax const &) { throws = true; }
		FUZZ_CHECK(valid == !throws, "element probe disagrees at %zu", i);
	}

	/* every element reachable from the root, a bounded number */
	if (Xml_node::Tags(text, size).valid()) {
		std::vector<char const *> work { text };
		// Indexed because check_node appends to 'work' and may move its storage. An element
		// reached both from its parent and from a sibling is queued twice, so the cap also bounds
		// repeated work.
		for (size_t k = 0; k < work.size() && k < 256; k++) {
			char const *base = work[k];
			check_node(Xml_node(base, (unsigned long)(text_end - base)), work);
		}
	}

	std::string const difference = Reader_comparison::compare(text, size, { 16, 16 });
	FUZZ_CHECK(difference.empty(), "reader and reference differ %s", difference.c_str());
	return 0;
}
