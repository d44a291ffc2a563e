#include <cstdlib>

#include <builder/convert_node.h>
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

	void convert_env(Xml_node const &node, char **&envp, int &env_index)
	{
		/* one walk tells which names are there and how long the string gets */
		unsigned keys = 0, values = 0;
		Xml_attribute::Value_text key_text { }, value_text { };
		unsigned long capacity = 2;  /* "=" and the terminating NUL */
		node._walk_attributes([&] (Xml_attribute const &a) {
			if (Xml_node::_equal("key", a.name())) {
				keys++;
				key_text = a.value_text();
				capacity += key_text.len;
			} else if (Xml_node::_equal("value", a.name())) {
				values++;
				value_text = a.value_text();
				capacity += value_text.len;
			}
		});
		bool const has_key = keys > 0, has_value = values > 0;

		/* a node lacking both gets both lines, "key" first */
		if (!has_key)
			log_missing_attribute("key");
		if (!has_value)
			log_missing_attribute("value");
		if (!has_key || !has_value)
			return;

		envp[env_index] = (char *)allocate(capacity);

		Env_string_builder builder { 0, capacity, node, envp, env_index };
		auto append = [&] (Xml_attribute const &a) {
			Xml_attribute::Value_text const t = a.value_text();
			builder.append(t.start, t.len);
		};

		/* the key comes first, whatever the attribute order in the tag; a
		 * node with one of each, as most are, needs no further walks */
		if (keys == 1 && values == 1) {
			builder.append(key_text.start, key_text.len);
			builder.append("=", 1);
			builder.append(value_text.start, value_text.len);
		} else {
			node.find_attribute("key", append);
			builder.append("=", 1);
			node.find_attribute("value", append);
		}

		env_index++;
	}
}


bool store_arg_value(Xml_node const &node, char const *name,
                     char **&argv, int &arg_index)
{
	char *replaced = nullptr;

	node.find_attribute(name, [&] (Xml_attribute const &a) {
		Xml_attribute::Value_text const t = a.value_text();

		char *copy = (char *)allocate(t.len + 1);
		unsigned long n = 0;
		while (n < t.len && t.start[n]) {
			copy[n] = t.start[n];
			n++;
		}
		copy[n] = 0;

		/* a later attribute of the same name wins; the earlier copy
		 * was never handed out, so it is released rather than lost */
		free(replaced);
		argv[arg_index] = replaced = copy;
	});
	return replaced != nullptr;
}


void convert_node(Xml_node const &node,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	if (node.type_is("arg")) {
		/* an <arg> without "value" takes no slot */
		if (store_arg_value(node, "value", argv, arg_index))
			arg_index++;
		return;
	}

	if (node.type_is("env"))
		convert_env(node, envp, env_index);
}
