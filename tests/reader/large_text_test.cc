/*
 * Texts of 4 GiB and more are rejected, and a text just below that size
 * is read as usual. The text is an untouched anonymous mapping, so the
 * test costs address space, not memory.
 */

#include <cstring>
#include <sys/mman.h>

#include <gtest/gtest.h>
#include <xml/xml_node.h>

using Ombrel::Xml_attribute;
using Ombrel::Xml_node;
using Token = Xml_attribute::Token;

namespace {

struct Sparse_text
{
	static constexpr unsigned long SIZE = (1ul << 32) + 4096;

	char *map = (char *)mmap(nullptr, SIZE, PROT_READ | PROT_WRITE,
	                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);

	Sparse_text(char const *head) { if (map != MAP_FAILED) memcpy(map, head, ::strlen(head)); }
	~Sparse_text() { if (map != MAP_FAILED) munmap(map, SIZE); }
};

} // namespace

TEST(Large_text, four_gib_and_more_yield_no_token_and_no_element)
{
	Sparse_text const text("<config><arg value=\"x\"/></config>");
	ASSERT_NE(text.map, MAP_FAILED);

	for (unsigned long len : { 1ul << 32, (1ul << 32) + 1, Sparse_text::SIZE }) {
		Token const t(text.map, len);
		EXPECT_EQ(t.len(), 0u);
		EXPECT_EQ(t.type(), Token::END);
		EXPECT_FALSE(Xml_node::Tags(text.map, len).valid());
		EXPECT_THROW(Xml_node(text.map, len), Xml_attribute::Invalid_syntax);
	}
}

TEST(Large_text, just_below_four_gib_is_read)
{
	Sparse_text const text("<config><arg value=\"x\"/></config>");
	ASSERT_NE(text.map, MAP_FAILED);

	unsigned long const len = (1ul << 32) - 1;
	EXPECT_EQ(Token(text.map, len).len(), 1u);

	Xml_node const node(text.map, len);
	EXPECT_TRUE(node.type_is("config"));

	int visited = 0;
	node.visit_sub_nodes([&] (Xml_node const &n) {
		visited++;
		EXPECT_TRUE(n.has_attribute("value"));
	});
	EXPECT_EQ(visited, 1);

	/* the NULs behind the root end the text */
	EXPECT_TRUE(node.last());
}
