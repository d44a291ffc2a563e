/*
 * Reads the kernel's mount list whole, then cuts it into lines and each line into the fields kept.
 * The caller's vector is cleared only once the read has reached its end, so a failure leaves it as
 * it was. A line with too few fields is skipped without failing the call.
 */
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <ombrel-run/binds/mount_table.h>
#include <ombrel-run/files/fd.h>
#include <ombrel-run/files/read_all.h>

namespace {

	/* mountinfo writes space, tab, line feed and backslash as \ooo */
	std::string unescaped(std::string const &field)
	{
		std::string out;
		auto octal = [] (char c) { return c >= '0' && c <= '7'; };
		for (size_t i = 0; i < field.size(); i++) {
			char const *d = field.data() + i + 1;
			// Without three octal digits inside the field the backslash stays as it is. "\040"
			// gives 0 * 64 + 4 * 8 + 0 = 32, a space.
			if (field[i] == '\\' && i + 3 < field.size() && octal(d[0]) && octal(d[1]) && octal(d[2])) {
				out += (char)((d[0] - '0') * 64 + (d[1] - '0') * 8 + (d[2] - '0'));
				i += 3;
				continue;
			}
			out += field[i];
		}
		return out;
	}

	/* ID PARENT MAJOR:MINOR ROOT MOUNT_POINT ...: the first, second and fifth fields */
	bool entry_of(std::string const &line, Mount_entry &entry)
	{
		size_t starts[5];
		size_t at = 0;
		for (int field = 0; field < 5; field++) {
			starts[field] = at;
			at = line.find(' ', at);
			if (at == std::string::npos)
				return false;
			at++;
		}
		char *end = nullptr;
		entry.id     = strtoull(line.c_str() + starts[0], &end, 10);
		entry.parent = strtoull(line.c_str() + starts[1], &end, 10);
		// 'at' is already past the space behind the fifth field, hence the - 1.
		entry.point  = unescaped(line.substr(starts[4], at - 1 - starts[4]));
		return true;
	}
}


bool read_mounts(std::vector<Mount_entry> &mounts)
{
	Fd const fd(open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
	std::string text;
	if (!fd.valid() || read_all(fd.get(), text) != Read_end::END)
		return false;

	mounts.clear();
	for (size_t at = 0; at < text.size(); ) {
		size_t end = text.find('\n', at);
		if (end == std::string::npos)
			end = text.size();
		Mount_entry entry;
		if (entry_of(text.substr(at, end - at), entry))
			mounts.push_back(entry);
		at = end + 1;
	}
	return true;
}

