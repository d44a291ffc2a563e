/* One sub-node at a time: slots, indices and the bounded string builder */

#include <cstring>

#include <gtest/gtest.h>
#include <builder/convert_node.h>
#include <builder/env_string_builder.h>

#include <support/alloc_counter.h>
#include <support/guarded_text.h>
#include <support/log_capture.h>
#include <builder/built_vectors.h>

using Ombrel::Xml_node;

namespace {

/* a node over a guarded text and vectors of a few slots to convert it into */
struct Conversion
{
	// Must stay declared before the node: members are initialised in this order, and the node is
	// built from this text's start and length.
	Guarded_text text;
	Xml_node     node;

	// Null at first, so a slot that no conversion filled compares as null and is a no-op for free
	// in the destructor.
	char  *arg_slots[4] { };
	char  *env_slots[4] { };
	char **argv = arg_slots;
	char **envp = env_slots;
	int    arg_index = 0;
	int    env_index = 0;

	explicit Conversion(char const *xml) : text(xml), node(text.start(), text.len()) { }

	~Conversion()
	{
		for (char *s : arg_slots) free(s);
		for (char *s : env_slots) free(s);
	}

	void convert() { convert_node(node, argv, arg_index, envp, env_index); }
};

} // namespace

TEST(Convert_node, indices_move_only_for_converted_nodes)
{
	// An index moves by one exactly when its slot receives a string. Names must match whole and in
	// case, so "values" and "Arg" give nothing, while the order of "key" and "value" does not
	// matter.
	struct { char const *xml; int arg_index, env_index; char const *arg, *env; } const cases[] = {
		{ "<arg value=\"x\"/>",             1, 0, "x",     nullptr },
		{ "<arg/>",                         0, 0, nullptr, nullptr },
		{ "<arg values=\"x\"/>",            0, 0, nullptr, nullptr },
		{ "<env key=\"A\" value=\"1\"/>",   0, 1, nullptr, "A=1" },
		{ "<env value=\"1\" key=\"A\"/>",   0, 1, nullptr, "A=1" },
		{ "<env key=\"A\"/>",               0, 0, nullptr, nullptr },
		{ "<other key=\"A\" value=\"1\"/>", 0, 0, nullptr, nullptr },
		{ "<Arg value=\"x\"/>",             0, 0, nullptr, nullptr },
	};
	for (auto const &c : cases) {
		Log_capture const log;
		Conversion conv(c.xml);
		conv.convert();
		EXPECT_EQ(conv.arg_index, c.arg_index) << c.xml;
		EXPECT_EQ(conv.env_index, c.env_index) << c.xml;
		// EXPECT_STREQ holds two null pointers equal, so slots expected to stay empty are checked
		// too.
		EXPECT_STREQ(conv.arg_slots[0], c.arg) << c.xml;
		EXPECT_STREQ(conv.env_slots[0], c.env) << c.xml;
	}
}

TEST(Convert_node, incomplete_env_logs_key_before_value)
{
	Log_capture const log;
	Conversion conv("<env/>");
	conv.convert();
	EXPECT_EQ(log.lines(), (std::vector<std::string> {
		"<env> node lacks 'key' attribute", "<env> node lacks 'value' attribute" }));
	EXPECT_EQ(conv.env_index, 0);
}

TEST(Convert_node, slot_after_an_incomplete_node_goes_to_the_next_good_one)
{
	Log_capture const log;
	Conversion bad("<env key=\"A\"/>");
	// Stands for two variables already stored. Index 2 and its slot stay as they were, so the next
	// complete node fills them; a null left in between would end the environment early for code
	// that walks it.
	bad.env_index = 2;
	bad.convert();
	EXPECT_EQ(bad.env_index, 2);
	EXPECT_EQ(bad.env_slots[2], nullptr);
}


namespace {

/* a builder over a block of 'capacity' bytes, preset with a marker */
struct Builder_fixture : testing::Test
{
	Guarded_text text { "\n  <env key=\"A\" value=\"1\"/>" };
	Xml_node     node { text.start(), text.len() };
	char         block[8];
	// The block serves as the string of variable 0, the one env_index selects. It belongs to the
	// fixture and must not be freed.
	char        *slots[1] { block };
	char       **envp = slots;
	int          env_index = 0;

	Builder_fixture() { memset(block, '*', sizeof(block)); }

	Env_string_builder builder(unsigned long capacity)
	{
		return Env_string_builder { 0, capacity, node, envp, env_index };
	}
};

} // namespace

TEST_F(Builder_fixture, piece_that_leaves_room_for_the_nul_is_taken)
{
	Log_capture const log;
	Env_string_builder b = builder(5);
	// Four bytes and the NUL fill the capacity of 5 exactly; the marker in the sixth byte shows
	// that nothing is written beyond.
	b.append("abcd", 4);
	EXPECT_EQ(b.used, 4u);
	EXPECT_EQ(std::string(block, 6), std::string("abcd\0*", 6));
	EXPECT_TRUE(log.lines().empty());
}

TEST_F(Builder_fixture, piece_without_room_for_the_nul_is_dropped_whole)
{
	Log_capture const log;
	Env_string_builder b = builder(5);
	b.append("ab", 2);
	// 2 bytes used, 3 more and the NUL make 6, over the capacity of 5, so not even a part is
	// copied.
	b.append("cde", 3);
	EXPECT_EQ(b.used, 2u);
	EXPECT_EQ(std::string(block, 4), std::string("ab\0*", 4));
	/* the node is shown as written, with what lies in front of its tag */
	EXPECT_EQ(log.text(), "truncated environment variable: \n  <env key=\"A\" value=\"1\"/>\n");

	// A dropped piece does not close the builder: 2 + 1 and the NUL need 4 bytes, so a shorter
	// piece still goes in.
	b.append("c", 1);
	EXPECT_EQ(b.used, 3u);
	EXPECT_EQ(std::string(block, 4), std::string("abc\0", 4));
}

TEST_F(Builder_fixture, nul_in_a_piece_stops_the_copy_but_counts_the_length)
{
	Env_string_builder b = builder(8);
	// The copy ends at the NUL in byte 1, so byte 2 keeps its marker, yet 'used' moves on to 3 and
	// the "=" lands in byte 3.
	b.append("k\0x", 3);
	EXPECT_EQ(b.used, 3u);
	b.append("=", 1);
	EXPECT_EQ(std::string(block, 5), std::string("k\0*=\0", 5));
}


/* malloc returning null: the component stops with a message, and nothing
 * is written through a null pointer (a crash would fail these tests) */
TEST(Out_of_memory, block_allocation_stops_the_component)
{
	// The statement runs in a child process, so the exit it expects does not end the test program.
	EXPECT_EXIT({
		Built_vectors b("<config><arg value=\"x\"/></config>", ~0ul, 1);
	}, testing::ExitedWithCode(1), "vireon: out of memory while building the arguments");
}

TEST(Out_of_memory, string_allocations_stop_the_component)
{
	// Allocation 1 is the block, 2 the copy of "x" and 3 the string "A=1".
	for (unsigned long n : { 2ul, 3ul }) {
		EXPECT_EXIT({
			Built_vectors b("<config><arg value=\"x\"/><env key=\"A\" value=\"1\"/></config>", ~0ul, n);
		}, testing::ExitedWithCode(1), "vireon: out of memory while building the arguments")
			<< "allocation " << n;
	}
}
