#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <builder/populate_args_and_env.h>
#include <entry/startup.h>

/* the application's main, bound when the component is loaded */
extern "C" int main(int argc, char **argv, char **envp);

void start_up(Libc::Env &env)
{
	/* the plug-in sees the environment before the configuration is read */
	offer_env_to_platform_plugin(env);

	int    argc = 0;
	char **argv = nullptr;
	char **envp = nullptr;
	populate_args_and_env(env, argc, argv, envp);

	/* writable, like every configured argument */
	char  default_name[sizeof default_program_name];
	char *default_argv[] = { default_name, nullptr };
	memcpy(default_name, default_program_name, sizeof default_name);

	if (argc == 0) {
		argc = 1;
		argv = default_argv;
	}

	/*
	 * Without a configuration the builder leaves 'envp' null. Code that
	 * walks 'environ', as POSIX allows and Qt does, needs a vector.
	 */
	char *empty_environment[] = { nullptr };
	if (!envp)
		envp = empty_environment;

	environ = envp;

	exit(main(argc, argv, envp));
}
