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

	/* the string of an <env> with several "key" or "value" attributes */
	void convert_env(Xml_node const &node, char **&envp, int &env_index)
	{
		unsigned long capacity = 2;  /* "=" and the terminating NUL */
		node.find_attribute("key",   [&] (Xml_attribute const &a) { capacity += a.value_text().len; });
		node.find_attribute("value", [&] (Xml_attribute const &a) { capacity += a.value_text().len; });

		envp[env_index] = (char *)allocate(capacity);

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


void convert_slot(Node_slot const &slot,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	switch (slot.type) {
	case Node_slot::ARG:
		/* an <arg> without "value" takes no slot */
		if (slot.vector() != Node_slot::ARGV)
			return;
		argv[arg_index++] = copy_of(slot.value);
		return;
	case Node_slot::ENV:
		{
			/* a node lacking both gets both lines, "key" first */
			if (slot.keys == 0)
				log_missing_attribute("key");
			if (slot.values == 0)
				log_missing_attribute("value");
			if (slot.vector() != Node_slot::ENVP)
				return;

			/*
			 * KEY=VALUE and its NUL fill the block exactly, so no piece
			 * can be cut: the bytes the bounded builder writes, each copy
			 * ending in a NUL that the next piece overwrites
			 */
			unsigned long const key_len = slot.key.len;
			char *s = (char *)allocate(key_len + slot.value.len + 2);
			envp[env_index] = s;
			copy_text(s, slot.key);
			s[key_len] = '=';
			copy_text(s + key_len + 1, slot.value);
			env_index++;
		}
		return;
	case Node_slot::OTHER:
		return;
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
