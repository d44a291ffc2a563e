/*
 * End to end: --check --json hands over every byte a value can hold,
 * as its bytes and as text (the text output of the same configuration
 * is the golden pair every_byte_in_a_value).
 */

#include <cstdio>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <e2e/launcher_run.h>

TEST(Check_output, json_holds_every_byte_of_a_value)
{
	Process_result const r = run({ "--check", "--json", "--config",
	                               SOURCE_DIR "/tests/check/every_byte_in_a_value.xml" });
	/* the bytes that are not UTF-8, and the whitespace, draw warnings */
	EXPECT_EQ(r.status, 1) << r.err;
	nlohmann::json const doc = nlohmann::json::parse(r.out);
	auto const &argv = doc.at("argv");

	/* one <arg> a byte, but NUL and '"' */
	size_t i = 0;
	for (unsigned byte = 1; byte < 256; byte++) {
		if (byte == '"')
			continue;
		ASSERT_LT(i, argv.size());
		char hex[3];
		snprintf(hex, sizeof(hex), "%02x", byte);
		EXPECT_EQ(argv[i].at("hex"), hex) << "byte " << byte;
		/* a byte above 0x7f alone is no UTF-8 character: the text has U+FFFD instead */
		EXPECT_EQ(argv[i].at("text"), byte < 0x80 ? std::string(1, (char)byte) : "\xef\xbf\xbd") << "byte " << byte;
		i++;
	}
	EXPECT_EQ(i, argv.size());
}
