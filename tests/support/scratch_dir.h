#pragma once

/* A directory of the test's own under /tmp, removed with everything in it
 * when the object goes */

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

struct Scratch_dir
{
	std::string path;

	/* 'purpose' names the directory, so a left-over one tells whose it is */
	explicit Scratch_dir(std::string const &purpose)
	{
		std::string name = "/tmp/vireon-" + purpose + "-XXXXXX";
		if (!mkdtemp(name.data()))
			abort();
		path = name;
	}

	~Scratch_dir()
	{
		std::error_code ignored;
		std::filesystem::remove_all(path, ignored);
	}

	Scratch_dir(Scratch_dir const &) = delete;
	Scratch_dir &operator = (Scratch_dir const &) = delete;

	/* the path of the file 'name' in it, written with 'content' */
	std::string write(std::string const &name, std::string const &content) const
	{
		std::string const file = path + "/" + name;
		std::ofstream(file, std::ios::binary) << content;
		return file;
	}
};
