#pragma once

/* What the tables of the check's parts expect of a finding */

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ombrel-run/check/finding.h>

/* none when 'told' is empty, else one whose message begins with 'told', with a hint */
inline void expect_finding(std::vector<Finding> const &found, char const *told)
{
	if (!*told) {
		EXPECT_TRUE(found.empty()) << found[0].what;
		return;
	}
	ASSERT_EQ(found.size(), 1u);
	EXPECT_EQ(found[0].what.rfind(told, 0), 0u) << found[0].what;
	EXPECT_NE(found[0].hint, "");
}

inline void expect_finding(Finding const &f, char const *told)
{
	expect_finding(f.what.empty() ? std::vector<Finding> { } : std::vector<Finding> { f }, told);
}
