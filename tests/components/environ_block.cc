/*
 * Test component: shows what its process still holds of an environment
 * it was not given: the block /proc/self/environ shows (the one the
 * kernel put on the stack when the launcher started), and what its static
 * constructors find in 'environ'.
 */

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

extern char **environ;

namespace {

	unsigned long constructor_saw = 0;  /* variables in 'environ' when loaded */

	__attribute__((constructor)) void count_at_load()
	{
		for (char **e = environ; e && *e; e++)
			constructor_saw++;
	}
}

int main()
{
	std::ifstream f("/proc/self/environ", std::ios::binary);
	std::string const block((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());

	unsigned long not_zero = 0;
	for (char c : block)
		not_zero += c != 0;
	printf("block: %zu bytes, %lu not zero\n", block.size(), not_zero);

	/* whatever is left, one string a line */
	for (size_t at = 0; at < block.size(); ) {
		size_t const end = block.find('\0', at);
		std::string const s = block.substr(at, end == std::string::npos ? std::string::npos : end - at);
		if (!s.empty())
			printf("left: %s\n", s.c_str());
		at = end == std::string::npos ? block.size() : end + 1;
	}
	printf("constructor saw %lu variables\n", constructor_saw);
	return 0;
}
