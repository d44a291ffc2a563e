#pragma once

/*
 * Configurations of the shapes users write, at a given size, generated
 * deterministically: every run measures the same texts.
 */

#include <string>
#include <vector>

namespace Startup_inputs {

	struct Shape
	{
		char const *name;
		std::string (*make)(unsigned long size);
	};

	template <typename CHILD>
	std::string config(unsigned long size, CHILD const &child)
	{
		std::string text = "<config>\n";
		for (unsigned long i = 0; text.size() + 10 < size; i++)
			text += child(i);
		return text + "</config>\n";
	}

	inline std::string arg(unsigned long i, std::string const &extra = "")
	{
		return "<arg value=\"--option-" + std::to_string(i) + "\"" + extra + "/>";
	}

	inline std::string env(unsigned long i, std::string const &extra = "")
	{
		return "<env key=\"KEY_" + std::to_string(i) + "\" value=\"value-" + std::to_string(i) + "\"" + extra + "/>";
	}

	/* alternating <arg> and <env>, one a line, indented */
	inline std::string flat(unsigned long size)
	{
		return config(size, [] (unsigned long i) {
			return "  " + ((i % 2) ? env(i) : arg(i)) + "\n"; });
	}

	/* six further attributes of about 40 characters each per child */
	inline std::string attribute_heavy(unsigned long size)
	{
		std::string extra;
		for (int a = 0; a < 6; a++)
			extra += " attr" + std::to_string(a) + "=\"" + std::string(36, (char)('a' + a)) + "-" + std::to_string(a) + "\"";
		return config(size, [&] (unsigned long i) {
			return "  " + ((i % 2) ? env(i, extra) : arg(i, extra)) + "\n"; });
	}

	/* a 60-character comment before every child */
	inline std::string comment_heavy(unsigned long size)
	{
		return config(size, [] (unsigned long i) {
			return "  <!-- " + std::string(49, 'c') + " -->\n"
			       "  " + ((i % 2) ? env(i) : arg(i)) + "\n"; });
	}

	/* subtrees under the direct children, which the job passes over */
	inline std::string nested(unsigned long size)
	{
		return config(size, [] (unsigned long i) {
			std::string const inner =
				"<vfs><dir name=\"d" + std::to_string(i) + "\"><file name=\"f\" value=\"x\"/>"
				"<arg value=\"inner\"/></dir><log/></vfs>";
			return (i % 3 == 2) ? "  " + inner + "\n"
			                    : "  " + ((i % 3) ? env(i) : arg(i)) + "\n"; });
	}

	/* attribute texts of 4 KB */
	inline std::string long_values(unsigned long size)
	{
		return config(size, [] (unsigned long i) {
			std::string const value(4096, (char)('a' + i % 26));
			return (i % 2) ? "  <env key=\"KEY_" + std::to_string(i) + "\" value=\"" + value + "\"/>\n"
			               : "  <arg value=\"" + value + "\"/>\n"; });
	}

	/*
	 * The configuration most components have: a few arguments and
	 * environment entries, a comment, two nodes of other kinds, about
	 * 400 bytes and 12 nodes in all
	 */
	inline std::string typical()
	{
		return
			"<config>\n"
			"  <!-- the viewer in full screen, with its fonts and locale -->\n"
			"  <arg value=\"viewer\"/>\n"
			"  <arg value=\"--fullscreen\"/>\n"
			"  <arg value=\"--profile=kiosk\"/>\n"
			"  <env key=\"LANG\" value=\"C.UTF-8\"/>\n"
			"  <env key=\"QT_QPA_PLATFORM\" value=\"ombrel\"/>\n"
			"  <env key=\"QT_QPA_FONTDIR\" value=\"/fonts\"/>\n"
			"  <env key=\"HOME\" value=\"/home\"/>\n"
			"  <vfs> <dir name=\"fonts\"> <fs/> </dir> </vfs>\n"
			"  <libc stdout=\"/dev/log\" stderr=\"/dev/log\"/>\n"
			"</config>\n";
	}

	inline std::vector<Shape> const &shapes()
	{
		static std::vector<Shape> const all {
			{ "flat",            flat },
			{ "attribute_heavy", attribute_heavy },
			{ "comment_heavy",   comment_heavy },
			{ "nested",          nested },
			{ "long_values",     long_values },
		};
		return all;
	}

	inline std::vector<std::pair<char const *, unsigned long>> const &sizes()
	{
		static std::vector<std::pair<char const *, unsigned long>> const all {
			{ "1KB", 1ul << 10 }, { "64KB", 64ul << 10 }, { "1MB", 1ul << 20 }, { "16MB", 16ul << 20 } };
		return all;
	}
}
