/* The launcher's paths as text: split, joined, below another, split at the last part */

#include <gtest/gtest.h>

#include <ombrel-run/files/paths.h>

TEST(Paths, components_leave_out_empty_ones_and_dots_but_keep_dot_dot)
{
	using Parts = std::vector<std::string>;
	EXPECT_EQ(path_components("/"), Parts { });
	EXPECT_EQ(path_components("//a/./b//"), (Parts { "a", "b" }));
	EXPECT_EQ(path_components("a/../b"), (Parts { "a", "..", "b" }));
	EXPECT_EQ(joined_path({ }), "/");
	EXPECT_EQ(joined_path({ "a", "b" }), "/a/b");
}

TEST(Paths, below_is_strictly_inside_the_directory)
{
	struct Case { char const *path, *dir; bool below; };
	for (Case const &c : { Case { "/a/b", "/a", true }, Case { "/a/b/c", "/a", true },
	                       Case { "/a", "/a", false }, Case { "/ab", "/a", false }, Case { "/abc", "/a", false },
	                       Case { "/a", "/a/b", false }, Case { "/x", "/", true },
	                       Case { "/", "/", false } })
		EXPECT_EQ(is_below(c.path, c.dir), c.below) << c.path << " below " << c.dir;
}

TEST(Paths, the_last_part_splits_from_its_directory)
{
	struct Case { char const *path, *dir, *name; };
	for (Case const &c : { Case { "c.xml", ".", "c.xml" }, Case { "/c.xml", "/", "c.xml" },
	                       Case { "d/c.xml", "d", "c.xml" }, Case { "/d/e/", "/d/e", "" } }) {
		std::string dir, name;
		split_last(c.path, dir, name);
		EXPECT_EQ(dir, c.dir) << c.path;
		EXPECT_EQ(name, c.name) << c.path;
	}
}
