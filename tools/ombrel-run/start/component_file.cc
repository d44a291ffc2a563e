#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <vector>

#include <ombrel-run/start/component.h>
#include <ombrel-run/start/component_file.h>
#include <ombrel-run/files/elf_file.h>
#include <ombrel-run/files/fd.h>

char const how_components_are_built[] =
	"a component is built with vireon_add_component(NAME SOURCES ...) in CMake, "
	"or with c++ -shared -fPIC ... $(pkg-config --cflags --libs vireon)";


namespace {

	bool has_interpreter(int fd, off_t size, Elf_header const &h)
	{
		std::vector<Elf_segment> segments;
		if (!read_segments(fd, size, h, segments))
			return false;
		for (Elf_segment const &p : segments)
			if (p.p_type == PT_INTERP)
				return true;
		return false;
	}
}


int check_component_file(std::string const &path, std::string &error)
{
	/* as a start finds it: a name without a slash is a file here */
	struct stat st;
	if (int const status = find_component(path, st, error))
		return status;

	/* a FIFO or device is never opened for reading here: it could block or act */
	if (!S_ISREG(st.st_mode)) {
		error = "'" + path + "' is not a regular file, so it is no component";
		return EXIT_NOT_LOADABLE;
	}
	Fd const fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
	if (!fd.valid() || fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
		error = "'" + path + "': " + (fd.valid() ? "is not a regular file" : strerror(errno));
		return EXIT_NOT_LOADABLE;
	}

	Elf_header h;
	if (!read_elf_header(fd.get(), h)) {
		error = "'" + path + "' is not an ELF file, so it cannot be loaded as a component";
		return EXIT_NOT_LOADABLE;
	}

	if (!for_this_machine(h)) {
		error = "'" + path + "' is built for " + built_for(h) + ", and this machine is " + this_machine(h)
		      + ", so it cannot be loaded here: build it for " + this_machine(h);
		return EXIT_NOT_LOADABLE;
	}

	if (h.e_type != ET_DYN) {
		error = "'" + path + "' is not a shared object: " + how_components_are_built;
		return EXIT_NOT_LOADABLE;
	}
	if (has_interpreter(fd.get(), st.st_size, h)) {
		error = "'" + path + "' is a position-independent executable, not a shared object: "
		      + how_components_are_built;
		return EXIT_NOT_LOADABLE;
	}

	if (exported_symbol(fd.get(), st.st_size, h, "main") == Export::MISSING) {
		error = "'" + path + "' does not export main, which vireon.lib.so calls: a component's "
		        "main must be exported (vireon_add_component does it)";
		return EXIT_NOT_LOADABLE;
	}
	return 0;
}
