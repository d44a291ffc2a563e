#include <builder/convert_node.h>
#include <builder/found_sub_nodes.h>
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

		/* counted apart from 'argc', which another may read, in registers */
		int args = 0, envc = 0;
		Found_sub_nodes found(config);

		/* the walk reads each start tag once, for finding it and for its slot */
		Node_slot::Observer observer;
		config.visit_sub_nodes([&] (Xml_node const &n) {
			Node_slot const &slot = observer.slot;
			switch (slot.vector()) {
			case Node_slot::ARGV: args++; break;
			case Node_slot::ENVP: envc++; break;
			case Node_slot::NONE: break;
			}
			found.add(n, slot);
		}, observer);
		argc = args;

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
		found.for_each(
			[&] (Node_slot const &slot) {
				convert_slot(slot, argv, arg_index, envp, env_index); },
			[&] (Xml_node const &n, Node_slot const &slot) {
				convert_node(n, slot, argv, arg_index, envp, env_index); });

		argv[arg_index] = nullptr;
		envp[env_index] = nullptr;
	};

	Ombrel::Callable<void, Xml_node const &>::Fn<decltype(build)> const fn(build);
	env.call_with_config(fn);
}
