/*
 * Properties of the reader as a whole: it never allocates, and nesting
 * costs it no stack.
 */

#include <pthread.h>
#include <string>

#include <gtest/gtest.h>
#include <xml/xml_node.h>

#include <support/alloc_counter.h>
#include <support/capture_output.h>
#include <support/guarded_text.h>

using Ombrel::Output;
using Ombrel::Xml_attribute;
using Ombrel::Xml_node;

namespace {

char const realistic_config[] =
	"<?xml version=\"1.0\"?>\n"
	"<config ld_verbose=\"no\">\n"
	"  <!-- command line of the application -->\n"
	"  <arg value=\"viewer\"/>\n"
	"  <arg value=\"--fullscreen\"/>\n"
	"  <env key=\"QT_QPA_PLATFORM\" value=\"ombrel\"/>\n"
	"  <env key=\"LANG\"/>\n"
	"  <vfs> <dir name=\"dev\"> <log/> </dir> <fs label=\"data\"/> </vfs>\n"
	"  <libc stdout=\"/dev/log\" stderr=\"/dev/log\"/>\n"
	"  <bad x=1/>\n"
	"  <arg value=\"&amp;&lt;\"></arg>\n"
	"</config>\n";

/* an output that stores nothing, so the sink cannot allocate either */
struct Counting_output : Output
{
	unsigned long chars = 0;
	void out_string(char const *, unsigned long n) override { chars += n; }
};

} // namespace

TEST(Reader_properties, never_allocates)
{
	Guarded_text const g(realistic_config);
	Counting_output out;
	unsigned long sum = 0;

	Alloc_counter::Scope const scope;
	{
		Xml_node const root(g.start(), g.len());
		root.visit_sub_nodes([&] (Xml_node const &n) {
			sum += n.type_is("arg") + n.type_is("env");
			sum += n.has_attribute() + n.has_attribute("value") + n.has_attribute("key");
			n.find_attribute("value", [&] (Xml_attribute const &a) {
				sum += a.value_text().len; });
			sum += n.last() + n.last("env");
			n.print_text(out);
			n.visit_sub_nodes([&] (Xml_node const &inner) { inner.print_text(out); });
		});
		try { root.next(); } catch (Xml_node::Nonexistent_sub_node const &) { sum++; }
		try { Xml_node bad(g.start() + 1, 5); (void)bad; } catch (Xml_attribute::Invalid_syntax const &) { sum++; }
	}
	unsigned long const allocations = scope.allocations();

	EXPECT_GT(sum, 0u);
	EXPECT_GT(out.chars, 0u);

	/* the C++ runtime allocates thrown exception objects itself, outside
	 * malloc, so the two throws above do not count here: the reader's own
	 * code must not allocate at all */
	EXPECT_EQ(allocations, 0u);
}

TEST(Reader_properties, allocation_counter_sees_allocations)
{
	/* guards the test above against a counter that sees nothing */
	Alloc_counter::Scope const scope;
	std::string *s = new std::string(100, 'x');
	delete s;
	EXPECT_GE(scope.allocations(), 2u);
}


namespace {

struct Deep_walk
{
	std::string   text;
	int           sub_nodes   = -1;
	int           levels_seen = 0;
	bool          last        = false;
	std::string   leaf;
};

void *deep_walk(void *arg)
{
	auto &w = *(Deep_walk *)arg;
	Xml_node const root(w.text.data(), w.text.size());
	w.sub_nodes = Xml_node::Tags(w.text.data(), w.text.size()).sub_node_count;
	w.last      = root.last();

	/* a bounded descent: each level is one element below the previous */
	Xml_node n = root;
	for (int i = 0; i < 8; i++) {
		bool found = false;
		Xml_node below = n;
		n.visit_sub_nodes([&] (Xml_node const &sub) { below = sub; found = true; });
		if (!found)
			break;
		n = below;
		w.levels_seen++;
	}
	return nullptr;
}

} // namespace

TEST(Reader_properties, deep_nesting_on_a_small_stack)
{
	int const depth = 1000000;

	Deep_walk w;
	w.text.reserve(depth * 7 + 4);
	for (int i = 0; i < depth; i++) w.text += "<a>";
	w.text += "<b/>";
	for (int i = 0; i < depth; i++) w.text += "</a>";

	pthread_attr_t attr;
	pthread_attr_init(&attr);
	pthread_attr_setstacksize(&attr, 256 * 1024);

	pthread_t thread;
	ASSERT_EQ(pthread_create(&thread, &attr, deep_walk, &w), 0);
	pthread_join(thread, nullptr);
	pthread_attr_destroy(&attr);

	EXPECT_EQ(w.sub_nodes, 1);
	EXPECT_TRUE(w.last);
	EXPECT_EQ(w.levels_seen, 8);
}
