#include <builder/convert_node.h>
#include <builder/env_string_builder.h>
#include <builder/log_messages.h>

using Ombrel::Xml_attribute;
using Ombrel::Xml_node;

namespace {

	/* a fresh copy of the text of each 'name' attribute in the slot at
	 * 'arg_index', the last one kept */
	void store_arg_value(Xml_node const &node, char const *name,
	                     char **&argv, int &arg_index)
	{
		char *replaced = nullptr;

		node.find_attribute(name, [&] (Xml_attribute const &a) {
			char *copy = fresh_copy(a.value_text());

			/* a later attribute of the same name wins; the earlier copy
			 * was never handed out, so it is released rather than lost */
			free(replaced);
			argv[arg_index] = replaced = copy;
		});
	}

	/* the string of an <env> with several "key" or "value" attributes */
	void convert_env(Xml_node const &node, char **&envp, int &env_index)
	{
		unsigned long capacity = 2;  /* "=" and the terminating NUL */
		node.find_attribute("key",   [&] (Xml_attribute const &a) { capacity += a.value_text().len; });
		node.find_attribute("value", [&] (Xml_attribute const &a) { capacity += a.value_text().len; });

		envp[env_index] = (char *)fresh_block(capacity);

		Env_string_builder builder { 0, capacity, node, envp, env_index };
		auto append = [&] (Xml_attribute const &a) { builder.append(a.value_text()); };

		/* it holds no NUL, so it takes the one-go copy of value texts */
		Xml_attribute::Value_text const equals_sign { "=", 1 };

		/* the key comes first, whatever the attribute order in the tag */
		node.find_attribute("key", append);
		builder.append(equals_sign);
		node.find_attribute("value", append);

		env_index++;
	}
}


void convert_node(Xml_node const &node, Node_slot const &slot,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	if (converts_from_slot(slot)) {
		convert_slot(slot, argv, arg_index, envp, env_index);
		return;
	}

	/* several "value" attributes of an <arg>, or several of an <env> */
	if (slot.type == Node_slot::ARG) {
		store_arg_value(node, "value", argv, arg_index);
		arg_index++;
	} else
		convert_env(node, envp, env_index);
}


void convert_node(Xml_node const &node,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	convert_node(node, Node_slot::of(node), argv, arg_index, envp, env_index);
}
