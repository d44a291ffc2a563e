#include <builder/convert_node.h>
#include <builder/fresh_copy.h>
#include <builder/node_slot.h>
#include <builder/populate_args_and_env.h>

using Ombrel::Xml_node;

namespace {

	/* both vectors of an empty configuration, zero at load, never written */
	char *shared_empty_vector[2];
}


void populate_args_and_env(Libc::Env &env, int &argc, char **&argv, char **&envp)
{
	auto build = [&] (Xml_node const &config) {

		/* the walk that finds each sub-node tells its slot, from one
		 * reading of its start tag */
		int envc = 0;
		Node_slot::Observer count_observer;
		config.visit_sub_nodes([&] (Xml_node const &) {
			switch (count_observer.slot.vector()) {
			case Node_slot::ARGV: argc++; break;
			case Node_slot::ENVP: envc++; break;
			case Node_slot::NONE: break;
			}
		}, count_observer);

		if (argc == 0 && envc == 0) {
			argv = &shared_empty_vector[0];
			envp = &shared_empty_vector[1];
			return;
		}

		/* one block: the arguments, null, the environment, null */
		int const slots = argc + envc + 2;
		char **block = (char **)fresh_block((unsigned long)slots * sizeof(char *));

		argv = block;
		envp = block + argc + 1;

		int arg_index = 0, env_index = 0;
		Node_slot::Observer fill_observer;
		config.visit_sub_nodes([&] (Xml_node const &n) {
			convert_node(n, fill_observer.slot, argv, arg_index, envp, env_index); }, fill_observer);

		argv[arg_index] = nullptr;
		envp[env_index] = nullptr;
	};

	Ombrel::Callable<void, Xml_node const &>::Fn<decltype(build)> const fn(build);
	env.call_with_config(fn);
}
