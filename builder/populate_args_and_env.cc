#include <cstdlib>
#include <optional>

#include <builder/convert_node.h>
#include <builder/node_slot.h>
#include <builder/out_of_memory.h>
#include <builder/populate_args_and_env.h>

using Ombrel::Xml_node;

namespace {

	/* both vectors of an empty configuration, zero at load, never written */
	char *shared_empty_vector[2];

	/*
	 * The sub-nodes the count pass found, with their slots, for the fill
	 * pass of the same build: it converts them without searching for them
	 * or reading their attributes again. The number kept is fixed (a
	 * typical configuration has about a dozen sub-nodes), so the stack it
	 * takes is too; when more follow, the fill pass walks again for them.
	 * Nodes of other types are not kept: their conversion does nothing.
	 */
	class Found_sub_nodes
	{
		public:

			static constexpr unsigned CAPACITY = 16;

		private:

			struct Found
			{
				Xml_node  node;
				Node_slot slot;
			};

			std::optional<Found> _found[CAPACITY];
			unsigned _kept = 0;

			/* position in the walk of the first sub-node not kept */
			unsigned _first_not_kept = ~0u;

		public:

			/* the sub-node at 'position' of the count pass's walk */
			void add(unsigned position, Xml_node const &node, Node_slot const &slot)
			{
				if (slot.type == Node_slot::OTHER || _first_not_kept != ~0u)
					return;
				if (_kept == CAPACITY) {
					_first_not_kept = position;
					return;
				}
				_found[_kept++].emplace(node, slot);
			}

			/* calls 'fn(node, slot)' for every sub-node of 'config' that
			 * 'add' was given, in document order */
			template <typename FN>
			void for_each(Xml_node const &config, FN const &fn) const
			{
				for (unsigned i = 0; i < _kept; i++)
					fn(_found[i]->node, _found[i]->slot);

				if (_first_not_kept == ~0u)
					return;

				unsigned position = 0;
				config.visit_sub_nodes([&] (Xml_node const &n) {
					if (position++ >= _first_not_kept)
						fn(n, Node_slot::of(n)); });
			}
	};
}


void populate_args_and_env(Libc::Env &env, int &argc, char **&argv, char **&envp)
{
	auto build = [&] (Xml_node const &config) {

		int envc = 0;
		unsigned position = 0;
		Found_sub_nodes found;
		config.visit_sub_nodes([&] (Xml_node const &n) {
			Node_slot const slot = Node_slot::of(n);
			switch (slot.vector()) {
			case Node_slot::ARGV: argc++; break;
			case Node_slot::ENVP: envc++; break;
			case Node_slot::NONE: break;
			}
			found.add(position++, n, slot);
		});

		if (argc == 0 && envc == 0) {
			argv = &shared_empty_vector[0];
			envp = &shared_empty_vector[1];
			return;
		}

		/* one block: the arguments, null, the environment, null */
		int const slots = argc + envc + 2;
		char **block = (char **)malloc((unsigned long)slots * sizeof(char *));
		if (!block)
			out_of_memory();

		argv = block;
		envp = block + argc + 1;

		int arg_index = 0, env_index = 0;
		found.for_each(config, [&] (Xml_node const &n, Node_slot const &slot) {
			convert_node(n, slot, argv, arg_index, envp, env_index); });

		argv[arg_index] = nullptr;
		envp[env_index] = nullptr;
	};

	Ombrel::Callable<void, Xml_node const &>::Fn<decltype(build)> const fn(build);
	env.call_with_config(fn);
}
