#include <algorithm>
#include <cerrno>
#include <map>
#include <optional>
#include <string_view>
#include <climits>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/files/elf_file.h>
#include <ombrel-run/files/fd.h>
#include <ombrel-run/files/paths.h>
#include <ombrel-run/files/read_all.h>
#include <ombrel-run/start/shared_objects.h>

namespace {

	struct Collected
	{
		std::vector<std::string> names;
		std::string              interpreter;  /* the launcher's PT_INTERP */
	};

	int collect(dl_phdr_info *info, size_t, void *data)
	{
		Collected &c = *static_cast<Collected *>(data);

		/* the launcher itself comes first, with an empty name */
		if (c.interpreter.empty() && (!info->dlpi_name || !info->dlpi_name[0]))
			for (int i = 0; i < info->dlpi_phnum; i++)
				if (info->dlpi_phdr[i].p_type == PT_INTERP)
					c.interpreter = (char const *)(info->dlpi_addr + info->dlpi_phdr[i].p_vaddr);

		/* the vDSO and the launcher have no path of their own */
		if (info->dlpi_name && info->dlpi_name[0] == '/')
			c.names.push_back(info->dlpi_name);
		return 0;
	}

	Collected collected()
	{
		Collected c;
		dl_iterate_phdr(collect, &c);
		return c;
	}

	/*
	 * What the loader's listing says of the needed library 'name': its
	 * path, that it is not found, or nothing. 'name' holds no control byte
	 * and no " => ", so the line that starts with it and " => " is its
	 * own: "\tNAME => PATH (0xADDR)" or "\tNAME => not found". A name with
	 * a slash is a path, listed as "\tPATH (0xADDR)" when it is found.
	 */
	enum class Listed { FOUND, NOT_FOUND, ABSENT };

	Listed listed(std::string const &listing, std::string const &name, std::string &path)
	{
		bool const is_path = name.find('/') != std::string::npos;
		std::string const start = "\t" + name + (is_path ? " (0x" : " => ");
		std::string const not_found = "\t" + name + " => not found";
		std::string_view const text = listing;
		path.clear();
		for (size_t at = 0; at < text.size(); ) {
			size_t const end = std::min(text.find('\n', at), text.size());
			std::string_view const line = text.substr(at, end - at);
			at = end + 1;
			if (line == not_found)
				return Listed::NOT_FOUND;
			if (line.substr(0, start.size()) != start)
				continue;
			std::string_view const rest = line.substr(start.size());
			size_t const address = rest.rfind(" (0x");
			if (is_path && name[0] == '/')
				path = name;
			else if (!is_path && address != std::string_view::npos && !rest.empty() && rest[0] == '/')
				path = rest.substr(0, address);
			return Listed::FOUND;
		}
		return Listed::ABSENT;
	}

	/* a name the listing could be misread by: a control byte ends a line, " => " and " (0x" its parts */
	bool misleading(std::string const &name)
	{
		return has_control_byte(name) || name.find(" => ") != std::string::npos
		    || name.find(" (0x") != std::string::npos;
	}

	/* the loader started on a file, its listing to be read from 'out' */
	struct Running_listing
	{
		pid_t pid = -1;
		int   out = -1;
	};

	/*
	 * The loader's listing of what it loads for 'file', each library it
	 * does not find too: run with only LD_TRACE_LOADED_OBJECTS in its
	 * environment, it maps the objects and relocates none, so none of
	 * their code runs
	 */
	Running_listing start_listing(std::string const &interpreter, std::string const &file,
	                              std::string const &library_path)
	{
		int out[2];
		if (pipe2(out, O_CLOEXEC) != 0)
			return { };
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
		posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

		std::vector<char *> argv { (char *)interpreter.c_str() };
		if (!library_path.empty())
			argv.insert(argv.end(), { (char *)"--library-path", (char *)library_path.c_str() });
		argv.insert(argv.end(), { (char *)file.c_str(), nullptr });
		char *const envp[] = { (char *)"LD_TRACE_LOADED_OBJECTS=1", nullptr };
		pid_t pid = -1;
		int const spawned = posix_spawn(&pid, interpreter.c_str(), &actions, nullptr, argv.data(), envp);
		posix_spawn_file_actions_destroy(&actions);
		close(out[1]);
		if (spawned != 0) {
			close(out[0]);
			return { };
		}
		return { pid, out[0] };
	}

	std::string finished_listing(Running_listing const &running)
	{
		std::string text;
		if (running.out < 0)
			return text;
		read_all(running.out, text, 1 << 20);
		while (waitpid(running.pid, nullptr, 0) < 0 && errno == EINTR) { }
		close(running.out);
		return text;
	}

	/* whether the listing can be read without waiting for the loader */
	bool written(Running_listing const &running)
	{
		pollfd ready { running.out, POLLIN, 0 };
		return running.out < 0 || poll(&ready, 1, 0) != 0;
	}

	/*
	 * What one run of the launcher has learnt of the files: each object's
	 * needs and each listing of the loader's are found once and kept, so
	 * that the verdict, the component's Qt and the isolated view, which
	 * ask of the same files, read each once and run the loader once
	 */
	struct Learnt
	{
		std::map<std::string, std::optional<Elf_needs>>        needs { };     /* by path */
		std::map<std::pair<std::string, std::string>, std::string> listings { }; /* by file, library path */
	};

	Learnt &learnt()
	{
		static Learnt run;
		return run;
	}

	/*
	 * The path the loader is given for 'file': absolute and clean when
	 * 'file' has no '..', which then names the same file through the same
	 * directories (the loader takes $ORIGIN of a relative path from the
	 * working directory too), so that one listing serves either form
	 */
	std::string loader_path_of(std::string const &file)
	{
		char cwd[PATH_MAX];
		if (file.empty())
			return file;
		for (std::string const &part : path_components(file))
			if (part == "..")
				return file;
		if (file[0] == '/')
			return lexically_clean(file);
		return getcwd(cwd, sizeof(cwd)) ? lexically_clean(std::string(cwd) + "/" + file) : file;
	}

	/* the directories of the launcher's own libraries, as the loader named them */
	std::vector<std::string> launcher_directories()
	{
		std::vector<std::string> dirs;
		for (std::string const &name : collected().names) {
			std::string const dir = name.substr(0, name.rfind('/'));
			if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end())
				dirs.push_back(dir);
		}
		return dirs;
	}

	/* where the loader likely finds what 'object' needs, by the paths it would print */
	std::vector<std::string> likely_directories(std::string const &object, Elf_needs const &needs,
	                                            std::string const &library_path,
	                                            std::vector<std::string> const &launchers)
	{
		std::vector<std::string> dirs;
		for (std::string dir : needs.search) {
			for (char const *origin : { "${ORIGIN}", "$ORIGIN" })
				for (size_t at; (at = dir.find(origin)) != std::string::npos; )
					dir.replace(at, strlen(origin), object.substr(0, object.rfind('/')));
			dirs.push_back(dir);
		}
		for (size_t from = 0, colon; from < library_path.size(); from = colon + 1) {
			colon = std::min(library_path.find(':', from), library_path.size());
			dirs.push_back(library_path.substr(from, colon - from));
		}
		dirs.insert(dirs.end(), launchers.begin(), launchers.end());
		return dirs;
	}

	/*
	 * While the loader lists 'file', the needs of the objects it will
	 * likely list are read: each looked for in its needer's search path,
	 * the library path, then the directories of the launcher's libraries,
	 * which the loader's cache gave. A guess only decides which files are
	 * read before the listing is there: the listing's own paths are looked
	 * up as it names them, read here or not.
	 */
	void read_ahead(std::string const &file, std::string const &library_path, Running_listing const &running)
	{
		std::vector<std::string> const launchers = launcher_directories();
		std::vector<std::string> objects { file }, met;
		for (size_t i = 0; i < objects.size() && objects.size() < 1000; i++) {
			Elf_needs needs;
			if (!shared_object_needs(objects[i], needs) || misleading(needs.search_text))
				continue;
			for (std::string const &name : needs.needed) {
				if (written(running))
					return;
				if (name.find('/') != std::string::npos || misleading(name)
				 || std::find(met.begin(), met.end(), name) != met.end())
					continue;
				met.push_back(name);
				for (std::string const &dir : likely_directories(objects[i], needs, library_path, launchers)) {
					Elf_needs unused;
					if (!dir.empty() && dir[0] == '/' && shared_object_needs(dir + "/" + name, unused)) {
						objects.push_back(dir + "/" + name);
						break;
					}
				}
			}
		}
	}

	std::string const &known_listing(std::string const &interpreter, std::string const &file,
	                                  std::string const &library_path)
	{
		std::string const path = loader_path_of(file);
		auto const key = std::make_pair(path, library_path);
		auto known = learnt().listings.find(key);
		if (known == learnt().listings.end()) {
			Running_listing const running = start_listing(interpreter, path, library_path);
			read_ahead(path, library_path, running);
			known = learnt().listings.emplace(key, finished_listing(running)).first;
		}
		return known->second;
	}

}


namespace {

	std::optional<Elf_needs> read_shared_object_needs(std::string const &path)
	{
		Fd const fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
		struct stat st;
		Elf_header h;
		Elf_needs needs;
		if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)
		 || !read_elf_header(fd.get(), h) || !for_this_machine(h) || h.e_type != ET_DYN)
			return std::nullopt;
		read_needs(fd.get(), st.st_size, h, needs);  /* none: it needs nothing */
		return needs;
	}
}


bool shared_object_needs(std::string const &path, Elf_needs &needs)
{
	auto known = learnt().needs.find(path);
	if (known == learnt().needs.end())
		known = learnt().needs.emplace(path, read_shared_object_needs(path)).first;
	if (known->second)
		needs = *known->second;
	return known->second.has_value();
}


std::vector<std::string> loaded_objects()
{
	std::vector<std::string> names = collected().names;
	for (std::string &name : names)
		name = lexically_clean(name);
	return names;
}


bool look_up_libraries(std::string const &file, std::string const &library_path,
                       Library_lookup &lookup, std::string &error)
{
	lookup = Library_lookup { };
	Elf_needs first;
	std::string const interpreter = collected().interpreter;
	/* by the path the loader is given, which names the same file */
	if (interpreter.empty() || !shared_object_needs(loader_path_of(file), first)) {
		lookup.complete = false;   /* loading the component says what is wrong with it */
		return true;
	}
	std::string const &listing = known_listing(interpreter, file, library_path);

	/* from the component on, each object's needed names in the listing, each name once */
	std::vector<std::string> files { file }, names;
	std::vector<Elf_needs> needs { first };
	for (size_t i = 0; i < files.size(); i++) {
		for (std::string const &name : needs[i].needed) {
			std::string const where = "'" + files[i] + "' needs a library";
			if (misleading(name) || misleading(needs[i].search_text)) {
				error = where + " by a name or from a search path with a control byte, \" => \" or "
				        "\" (0x\" in it, which could pass any host file for a shared object: '"
				      + visible(name) + "' from '" + visible(needs[i].search_text) + "'";
				return false;
			}
			if (std::find(names.begin(), names.end(), name) != names.end())
				continue;
			names.push_back(name);
			std::string path;
			Listed said = listed(listing, name, path);

			/* the loader itself, which the listing names by its path alone */
			if (said == Listed::ABSENT && name == interpreter.substr(interpreter.rfind('/') + 1))
				said = Listed::FOUND;
			if (said == Listed::NOT_FOUND)
				lookup.unfound.push_back({ name, i == 0 ? file : lexically_clean(files[i]),
				                           needs[i].search_text, needs[i].search_is_rpath });
			lookup.complete &= said != Listed::ABSENT;
			if (path.empty())
				continue;   /* not found: loading the component says so */
			Elf_needs next;
			if (!shared_object_needs(path, next)) {
				error = where + " '" + visible(name) + "', and the loader finds '" + visible(path)
				      + "' for it, which is no shared object of this machine";
				return false;
			}
			files.push_back(path);
			needs.push_back(next);
			lookup.objects.push_back(lexically_clean(path));
		}
	}
	return true;
}


bool needed_objects(std::string const &file, std::vector<std::string> &objects, std::string &error)
{
	Library_lookup lookup;
	bool const found = look_up_libraries(file, "", lookup, error);
	if (!found)
		error = "cannot isolate '" + file + "': " + error;
	objects = lookup.objects;
	return found;
}


std::string lexically_clean(std::string const &path)
{
	std::vector<std::string> parts;
	for (size_t at = 0; at <= path.size(); ) {
		size_t const end = std::min(path.find('/', at), path.size());
		std::string const part = path.substr(at, end - at);
		if (part == "..") {
			if (!parts.empty())
				parts.pop_back();
		} else if (!part.empty() && part != ".")
			parts.push_back(part);
		at = end + 1;
	}
	std::string out;
	for (std::string const &part : parts)
		out += "/" + part;
	return out.empty() ? "/" : out;
}
