#include <cstdlib>

#include <builder/convert_node.h>
#include <builder/env_string_builder.h>
#include <builder/fresh_copy.h>
#include <builder/log_messages.h>

using Ombrel::Xml_attribute;
using Ombrel::Xml_node;
using Value_text = Xml_attribute::Value_text;

namespace {

	/*
	 * Call 'fn' with the text of each of the node's 'count' attributes
	 * named 'name', in document order. The slot holds the last one's,
	 * 'last': where there is only one, as on most nodes, the attributes
	 * need no second walk.
	 */
	template <typename FN>
	void for_each_text(Xml_node const &node, char const *name,
	                   unsigned count, Value_text last, FN const &fn)
	{
		if (count == 1) {
			fn(last);
			return;
		}
		node.find_attribute(name, [&] (Xml_attribute const &a) { fn(a.value_text()); });
	}

	void convert_arg(Xml_node const &node, Node_slot const &slot,
	                 char **&argv, int &arg_index)
	{
		/* an <arg> without "value" takes no slot */
		if (slot.vector() != Node_slot::ARGV)
			return;

		char *replaced = nullptr;
		for_each_text(node, "value", slot.values, slot.value, [&] (Value_text t) {
			char *copy = fresh_copy(t);

			/* a later attribute of the same name wins; the earlier copy
			 * was never handed out, so it is released rather than lost */
			free(replaced);
			argv[arg_index] = replaced = copy;
		});
		arg_index++;
	}

	void convert_env(Xml_node const &node, Node_slot const &slot,
	                 char **&envp, int &env_index)
	{
		/* a node lacking both gets both lines, "key" first */
		if (slot.keys == 0)
			log_missing_attribute("key");
		if (slot.values == 0)
			log_missing_attribute("value");
		if (slot.vector() != Node_slot::ENVP)
			return;

		auto const keys   = [&] (auto const &fn) { for_each_text(node, "key",   slot.keys,   slot.key,   fn); };
		auto const values = [&] (auto const &fn) { for_each_text(node, "value", slot.values, slot.value, fn); };

		unsigned long capacity = 2;  /* "=" and the terminating NUL */
		auto const add_length = [&] (Value_text t) { capacity += t.len; };
		keys(add_length);
		values(add_length);

		envp[env_index] = (char *)fresh_block(capacity);

		Env_string_builder builder { 0, capacity, node, envp, env_index };
		auto const append = [&] (Value_text t) { builder.append(t.start, t.len); };

		/* the key comes first, whatever the attribute order in the tag */
		keys(append);
		builder.append("=", 1);
		values(append);

		env_index++;
	}
}


void convert_node(Xml_node const &node, Node_slot const &slot,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	switch (slot.type) {
	case Node_slot::ARG:   convert_arg(node, slot, argv, arg_index); return;
	case Node_slot::ENV:   convert_env(node, slot, envp, env_index); return;
	case Node_slot::OTHER: return;
	}
}


void convert_node(Xml_node const &node,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	convert_node(node, Node_slot::of(node), argv, arg_index, envp, env_index);
}
