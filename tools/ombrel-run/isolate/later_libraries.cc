#include <algorithm>
#include <filesystem>
#include <cstring>
#include <set>

#include <ombrel-run/files/elf_file.h>
#include <ombrel-run/files/paths.h>
#include <ombrel-run/isolate/later_libraries.h>
#include <ombrel-run/start/shared_objects.h>

namespace {

	/* far above any real installation's, against a tree without end */
	size_t const most_objects = 20000;

	std::string directory_of(std::string const &path)
	{
		std::string dir, name;
		split_last(path, dir, name);
		return dir;
	}

	bool shared_object_name(std::string const &name)
	{
		size_t const so = name.find(".so");
		return so != std::string::npos && (so + 3 == name.size() || name[so + 3] == '.');
	}

	/* the object's search path with $ORIGIN taken, then 'directories' */
	std::vector<std::string> search_of(std::string const &object, Elf_needs const &needs,
	                                   std::vector<std::string> const &directories)
	{
		std::vector<std::string> dirs;
		for (std::string dir : needs.search) {
			for (char const *origin : { "${ORIGIN}", "$ORIGIN" })
				for (size_t at; (at = dir.find(origin)) != std::string::npos; )
					dir.replace(at, strlen(origin), directory_of(object));
			if (!dir.empty() && dir[0] == '/' && dir.find('$') == std::string::npos)
				dirs.push_back(lexically_clean(dir));
		}
		dirs.insert(dirs.end(), directories.begin(), directories.end());
		return dirs;
	}
}


std::string file_name(std::string const &path)
{
	std::string dir, name;
	split_last(path, dir, name);
	return name;
}


std::vector<std::string> shared_objects_under(std::string const &dir)
{
	namespace fs = std::filesystem;
	std::vector<std::string> objects;
	std::error_code e;
	for (fs::recursive_directory_iterator it(dir, e), end; !e && it != end; it.increment(e)) {
		if (objects.size() == most_objects)
			break;
		std::string const path = it->path().string();
		if (it->is_regular_file(e) && !it->is_symlink(e) && shared_object_name(file_name(path)))
			objects.push_back(lexically_clean(path));
	}
	std::sort(objects.begin(), objects.end());
	return objects;
}


std::vector<std::string> later_libraries(std::vector<std::string> const &objects,
                                         std::set<std::string> const &known,
                                         std::vector<std::string> const &directories)
{
	std::set<std::string> met;
	std::vector<std::string> files = objects, found;
	for (size_t i = 0; i < files.size() && files.size() < most_objects; i++) {
		Elf_needs needs;
		if (!shared_object_needs(files[i], needs))
			continue;
		std::vector<std::string> const dirs = search_of(files[i], needs, directories);
		for (std::string const &name : needs.needed) {
			if (name.find('/') != std::string::npos || has_control_byte(name) || known.count(name)
			 || !met.insert(name).second)
				continue;
			for (std::string const &dir : dirs) {
				Elf_needs unused;
				std::string const path = dir + "/" + name;
				if (!shared_object_needs(path, unused))
					continue;
				files.push_back(path);
				found.push_back(path);
				break;
			}
		}
	}
	return found;
}
