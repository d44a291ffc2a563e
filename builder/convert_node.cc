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
		/* both tests always run, so a node lacking both gets both lines */
		bool const has_key = node.has_attribute("key");
		if (!has_key)
			log_missing_attribute("key");

		bool const has_value = node.has_attribute("value");
		if (!has_value)
			log_missing_attribute("value");

		if (!has_key || !has_value)
			return;

		unsigned long capacity = 2;  /* "=" and the terminating NUL */
		auto add_len = [&] (Xml_attribute const &a) { capacity += a.value_text().len; };
		node.find_attribute("key",   add_len);
		node.find_attribute("value", add_len);

		envp[env_index] = (char *)allocate(capacity);

		Env_string_builder builder { 0, capacity, node, envp, env_index };
		auto append = [&] (Xml_attribute const &a) {
			Xml_attribute::Value_text const t = a.value_text();
			builder.append(t.start, t.len);
		};

		/* the key comes first, whatever the attribute order in the tag */
		node.find_attribute("key", append);
		builder.append("=", 1);
		node.find_attribute("value", append);

		env_index++;
	}
}


void store_arg_value(Xml_node const &node, char const *name,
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
}


void convert_node(Xml_node const &node,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	if (node.type_is("arg")) {
		if (!node.has_attribute("value"))
			return;
		store_arg_value(node, "value", argv, arg_index);
		arg_index++;
		return;
	}

	if (node.type_is("env"))
		convert_env(node, envp, env_index);
}
