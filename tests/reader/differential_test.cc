/*
 * The reader against the plain reference reader, answer by answer, over
 * the fuzzers' seed corpus and the generated hostile inputs
 */

#include <dirent.h>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include <support/hostile_inputs.h>
#include <support/guarded_text.h>
#include <support/reader_comparison.h>

namespace {

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// without an error.
std::string read_file(std::string const &path)
{
	std::ifstream f(path, std::ios::binary);
	return std::string(std::istreambuf_iterator<char>(f), {});
}

} // namespace

TEST(Differential, seed_corpus)
{
	int files = 0;
	for (char const *dir : { FUZZ_CORPUS "/reader", FUZZ_CORPUS "/builder" }) {
		DIR *d = opendir(dir);
		ASSERT_NE(d, nullptr) << dir;
		while (dirent *e = readdir(d)) {
			// Passes over "." and ".." along with hidden files.
			if (e->d_name[0] == '.')
				continue;
			std::string const text = read_file(std::string(dir) + "/" + e->d_name);
			Guarded_text const g(text);
			// An empty result means that both readers agree; otherwise the text is shown as the
			// failure.
			EXPECT_EQ(Reader_comparison::compare(g.start(), g.len()), "") << e->d_name;
			files++;
		}
		closedir(d);
	}
	// Without this, an emptied corpus would let the test pass with nothing compared.
	EXPECT_GT(files, 50);
}

TEST(Differential, hostile_families)
{
	for (Hostile::Family const &family : Hostile::families())
		for (unsigned long size : { 100ul, 1000ul, 5000ul }) {
			Guarded_text const g(family.make(size));
			EXPECT_EQ(Reader_comparison::compare(g.start(), g.len(), { 2000, 300 }), "")
				<< family.name << " " << size;
		}
}
