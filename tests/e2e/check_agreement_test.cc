/*
 * The check's argv and environ are what a real component receives
 * through ombrel-run, on every configuration the tests and the fuzz
 * seed corpus hold.
 */

#include <filesystem>

#include <gtest/gtest.h>

#include <e2e/check_prediction.h>

namespace {

// Disagreements are reported with EXPECT, so one bad configuration does not keep the later ones
// from being compared.
void expect_agreement_on(std::vector<std::filesystem::path> const &paths)
{
	unsigned checked = 0;
	for (auto const &path : paths) {
		Agreement const a = check_agrees_with_component(OMBREL_RUN, REPORT_COMPONENT, path.string());
		EXPECT_TRUE(a.agrees) << path << ": " << a.why;
		checked++;
	}
	// Without this, an empty list would pass having compared nothing.
	EXPECT_GT(checked, 0u) << "no configurations found";
}

// Subdirectories are not entered, and an empty extension takes every regular file. The iterator's
// order is unspecified; sorting keeps the order of runs and failures stable.
std::vector<std::filesystem::path> files_in(std::string const &dir, std::string const &extension = "")
{
	std::vector<std::filesystem::path> files;
	for (auto const &entry : std::filesystem::directory_iterator(dir))
		if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension))
			files.push_back(entry.path());
	std::sort(files.begin(), files.end());
	return files;
}

} // namespace

TEST(Check_agreement, on_the_golden_configurations)
{
	expect_agreement_on(files_in(SOURCE_DIR "/tests/check", ".xml"));
}

TEST(Check_agreement, on_the_fuzz_seed_corpus)
{
	// One call per directory, so an empty corpus fails by itself and is not hidden by files in the
	// other two.
	for (char const *target : { "builder", "reader", "check" })
		expect_agreement_on(files_in(SOURCE_DIR "/fuzz/corpus/" + std::string(target)));
}

TEST(Check_agreement, on_the_shipped_configurations)
{
	expect_agreement_on({ SOURCE_DIR "/examples/hello/config.xml",
	                      SOURCE_DIR "/tests/valgrind/mixed.xml" });
}
