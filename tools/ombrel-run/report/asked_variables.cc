#include <atomic>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <mutex>

#include <ombrel-run/report/asked_variables.h>

namespace {

	/* room enough for what a program asks for, in static storage: a call
	 * of getenv may come before any allocation can be made */
	size_t const max_names = 512, max_name = 256;

	struct Entry
	{
		char   name[max_name];
		size_t length;       /* of the whole name, which may be longer than 'name' holds */
		bool   by_getenv, by_secure_getenv, while_loading, later;
	};

	struct Noted
	{
		std::atomic<bool> on { false }, in_place { false };
		std::mutex        lock;
		Entry             entries[max_names];
		size_t            count = 0, more = 0;
	};

	Noted noted;

	using Lookup = char *(*)(char const *);

	/* the C library's function, the next definition after the launcher's */
	Lookup next(char const *name, std::atomic<Lookup> &cached)
	{
		Lookup f = cached.load(std::memory_order_acquire);
		if (!f) {
			f = (Lookup)dlsym(RTLD_NEXT, name);
			cached.store(f, std::memory_order_release);
		}
		return f;
	}

	bool same(Entry const &e, char const *name, size_t length)
	{
		return e.length == length && !strncmp(e.name, name, max_name - 1);
	}

	void note(char const *name, bool secure)
	{
		if (!*name)
			return;
		size_t const length = strlen(name);
		bool const in_place = noted.in_place.load(std::memory_order_relaxed);
		std::lock_guard<std::mutex> guard(noted.lock);
		Entry *e = nullptr;
		for (size_t i = 0; i < noted.count && !e; i++)
			if (same(noted.entries[i], name, length))
				e = &noted.entries[i];
		if (!e) {
			if (noted.count == max_names) {
				noted.more++;
				return;
			}
			e = &noted.entries[noted.count++];
			strncpy(e->name, name, max_name - 1);
			e->name[max_name - 1] = 0;
			e->length = length;
		}
		(secure ? e->by_secure_getenv : e->by_getenv) = true;
		(in_place ? e->later : e->while_loading) = true;
	}

	char *asked(char const *name, bool secure)
	{
		static std::atomic<Lookup> real_getenv { nullptr }, real_secure_getenv { nullptr };
		Lookup const f = secure ? next("secure_getenv", real_secure_getenv) : next("getenv", real_getenv);
		char *const value = f ? f(name) : nullptr;
		if (!value && noted.on.load(std::memory_order_relaxed))
			note(name, secure);
		return value;
	}
}


extern "C" char *getenv(char const *name) noexcept        { return asked(name, false); }
extern "C" char *secure_getenv(char const *name) noexcept { return asked(name, true); }


void note_asked_variables()       { noted.on = true; }
void note_environment_in_place()  { noted.in_place = true; }


std::vector<Asked_variable> missing_variables(size_t &more)
{
	std::lock_guard<std::mutex> guard(noted.lock);
	std::vector<Asked_variable> all;
	for (size_t i = 0; i < noted.count; i++) {
		Entry const &e = noted.entries[i];
		std::string name = e.name;
		if (e.length > name.size())
			name += "...";
		all.push_back({ name, e.by_getenv, e.by_secure_getenv, e.while_loading, e.later });
	}
	more = noted.more;
	return all;
}
