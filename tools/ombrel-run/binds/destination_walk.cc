#include <cerrno>
#include <fcntl.h>
#include <sys/statfs.h>

#include <ombrel-run/binds/bind_refusals.h>
#include <ombrel-run/binds/destination_walk.h>
#include <ombrel-run/binds/failure.h>
#include <ombrel-run/files/paths.h>

Destination_walk walk_destination(Fd const &root, std::string const &dst)
{
	std::string const where = "--bind destination '" + dst + "'";

	Destination_walk w;
	w.parts = path_components(dst);

	w.dir = Fd(dup(root.get()));
	for (; w.found < w.parts.size(); w.found++) {
		Fd next(openat(w.dir.get(), w.parts[w.found].c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
		if (!next.valid() && errno == ENOENT)
			break;
		std::string const next_path = w.path + "/" + w.parts[w.found];
		if (!next.valid() || fstat(next.get(), &w.st) != 0)
			fail(where + ": cannot open '" + next_path + "'");

		struct statfs fs;
		if (fstatfs(next.get(), &fs) != 0)
			fail(where + ": cannot look at '" + next_path + "'");
		std::string const why = component_refusal(where, next_path, w.st, (long)fs.f_type,
		                                          w.found + 1 == w.parts.size());
		if (!why.empty())
			refuse(why);
		w.dir  = std::move(next);
		w.path = next_path;
	}
	return w;
}
