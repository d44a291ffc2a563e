#include <ombrel-run/files/paths.h>
#include <ombrel-run/isolate/isolated_view.h>

Fixed_entry const fixed_entries[3] = {
	{ "/dev",  "--dev",   "a minimal /dev: null, zero, full, random, urandom, tty" },
	{ "/proc", "--proc",  "the processes of the component's own PID namespace; the kernel's "
	                      "settings in it (sys, sysrq-trigger and the like) read-only" },
	{ "/tmp",  "--tmpfs", "a private, empty tmpfs" },
};

/* bubblewrap covers sysrq-trigger, irq and bus itself, but not sys, whose
 * directory refuses a write test of its own; the rest are what container
 * runtimes cover too, where the kernel has them */
char const *const read_only_in_proc[12] = { "sys", "sysrq-trigger", "irq", "bus", "fs", "acpi",
                                            "asound", "scsi", "driver", "mtrr", "latency_stats",
                                            "timer_stats" };

namespace {

	/* the links the fixed /dev holds */
	char const *const dev_links[] = { "/dev/fd", "/dev/stdin", "/dev/stdout", "/dev/stderr",
	                                  "/dev/core", "/dev/ptmx" };
}


bool plan_view(std::vector<Bind> const &binds, std::vector<View_bind> const &shared_objects,
               std::vector<View_bind> &view, std::string &error)
{
	view.clear();

	for (Bind const &b : binds) {
		std::string const where = "--bind destination '" + b.dst + "'";
		if (is_at_or_below(b.dst, "/proc")) {
			error = where + " lies under /proc, where nothing can be bound";
			return false;
		}
		for (char const *link : dev_links)
			if (is_at_or_below(b.dst, link)) {
				error = where + ": '" + link + "' is a symbolic link in the isolated /dev; "
				        "give the path without links";
				return false;
			}
		for (Bind const &other : binds)
			if (is_below(b.dst, other.dst)) {
				error = where + " lies inside the bind at '" + other.dst + "': under --isolate "
				        "binds do not nest, since bubblewrap would resolve the destination "
				        "again in a host directory; bind each directory at a place of its own";
				return false;
			}
		for (View_bind const &object : shared_objects)
			if (is_below(b.dst, object.dst)) {
				error = where + ": '" + object.dst + "' is not a directory (a shared object the "
				        "component starts with is there)";
				return false;
			}
	}

	for (View_bind const &object : shared_objects) {
		bool shown_by_a_bind = false;
		for (Bind const &b : binds)
			shown_by_a_bind |= is_at_or_below(object.dst, b.dst);
		bool made = false;
		for (View_bind const &v : view)
			made |= v.dst == object.dst;
		if (shown_by_a_bind || made)
			continue;
		if (is_at_or_below(object.dst, "/proc") || is_at_or_below(object.dst, "/dev")) {
			error = "under --isolate, '" + object.dst + "' cannot be shown at its path: it lies "
			        "under /proc or /dev; give its path on the host";
			return false;
		}
		view.push_back({ object.src, object.dst, true, true });
	}
	for (Bind const &b : binds)
		view.push_back({ b.src, b.dst, b.read_only, false });
	return true;
}
