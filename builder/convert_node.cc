#include <cstdlib>

#include <builder/convert_node.h>
#include <builder/copy_text.h>
#include <builder/env_string_builder.h>
#include <builder/log_messages.h>
#include <builder/out_of_memory.h>

using Ombrel::Xml_attribute;
using Ombrel::Xml_node;

namespace {

	void *allocate(unsigned long size)
	{
		void *p = malloc(size);
		if (!p)
			out_of_memory();
		return p;
	}

	/* a fresh string block of the text */
	char *copy_of(Xml_attribute::Value_text t)
	{
		char *copy = (char *)allocate(t.len + 1);
		copy_text(copy, t);
		return copy;
	}

	/* a fresh copy of the text of each 'name' attribute in the slot at
	 * 'arg_index', the last one kept */
	void store_arg_value(Xml_node const &node, char const *name,
	                     char **&argv, int &arg_index)
	{
		char *replaced = nullptr;

		node.find_attribute(name, [&] (Xml_attribute const &a) {
			char *copy = copy_of(a.value_text());

			/* a later attribute of the same name wins; the earlier copy
			 * was never handed out, so it is released rather than lost */
			free(replaced);
			argv[arg_index] = replaced = copy;
		});
	}

	void convert_env(Xml_node const &node, Node_slot const &slot,
	                 char **&envp, int &env_index)
	{
		/* a node lacking both gets both lines, "key" first */
		bool const has_key = slot.keys > 0, has_value = slot.values > 0;
		if (!has_key)
			log_missing_attribute("key");
		if (!has_value)
			log_missing_attribute("value");
		if (!has_key || !has_value)
			return;

		unsigned long capacity = 2;  /* "=" and the terminating NUL */
		if (slot.keys == 1 && slot.values == 1)
			capacity += slot.key.len + slot.value.len;
		else {
			node.find_attribute("key",   [&] (Xml_attribute const &a) { capacity += a.value_text().len; });
			node.find_attribute("value", [&] (Xml_attribute const &a) { capacity += a.value_text().len; });
		}

		envp[env_index] = (char *)allocate(capacity);

		Env_string_builder builder { 0, capacity, node, envp, env_index };
		auto append = [&] (Xml_attribute const &a) { builder.append(a.value_text()); };

		/* it holds no NUL, so it takes the one-go copy of value texts */
		Xml_attribute::Value_text const equals_sign { "=", 1 };

		/* the key comes first, whatever the attribute order in the tag; a
		 * node with one of each, as most are, needs no further walks */
		if (slot.keys == 1 && slot.values == 1) {
			builder.append(slot.key);
			builder.append(equals_sign);
			builder.append(slot.value);
		} else {
			node.find_attribute("key", append);
			builder.append(equals_sign);
			node.find_attribute("value", append);
		}

		env_index++;
	}
}


void convert_node(Xml_node const &node, Node_slot const &slot,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	switch (slot.type) {
	case Node_slot::ARG:
		/* an <arg> without "value" takes no slot */
		if (slot.vector() != Node_slot::ARGV)
			return;

		/* one "value", as most have, is copied from the walk that found it */
		if (slot.values == 1)
			argv[arg_index] = copy_of(slot.value);
		else
			store_arg_value(node, "value", argv, arg_index);
		arg_index++;
		return;
	case Node_slot::ENV:
		convert_env(node, slot, envp, env_index);
		return;
	case Node_slot::OTHER:
		return;
	}
}


void convert_node(Xml_node const &node,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	convert_node(node, Node_slot::of(node), argv, arg_index, envp, env_index);
}
