/*
 * The floor of a start through a launcher: reads the configuration,
 * loads the component and calls its entry point, nothing else (no
 * check, no log, no namespace, no messages beyond a failure's status).
 * It carries the platform and serves it to the component, as ombrel-run
 * does (bench/CMakeLists.txt).
 *
 *   bare_launcher [--config FILE] COMPONENT
 */

#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include <platform/libc_component.h>
#include <platform/libc_env.h>

int main(int argc, char **argv)
{
	char const *config = nullptr;
	if (argc == 4 && !strcmp(argv[1], "--config"))
		config = argv[2];
	else if (argc != 2)
		return 2;

	std::vector<char> text;
	if (config) {
		int const fd = open(config, O_RDONLY | O_CLOEXEC);
		if (fd < 0)
			return 1;
		char buf[65536];
		for (ssize_t n; (n = read(fd, buf, sizeof(buf))) != 0; ) {
			if (n < 0)
				return 1;
			text.insert(text.end(), buf, buf + n);
		}
		close(fd);
	}

	void *component = dlopen(argv[argc - 1], RTLD_LAZY);
	if (!component)
		return 127;
	/* Libc::Component::construct(Libc::Env&) */
	auto construct = (void (*)(Libc::Env &))dlsym(component, "_ZN4Libc9Component9constructERNS_3EnvE");
	if (!construct)
		return 126;

	Libc::Env env = config ? Libc::Env(text.data(), text.size()) : Libc::Env();
	construct(env);
	return 0;
}
