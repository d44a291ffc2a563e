#pragma once

/*
 * Conversion of a sub-node from its slot alone: what most sub-nodes take,
 * inline in the fill pass
 */

#include <builder/fresh_copy.h>
#include <builder/log_messages.h>
#include <builder/node_slot.h>

/*
 * Whether the slot alone gives the node's conversion: an <arg> with at
 * most one "value", an <env> with one "key" and one "value", an
 * incomplete <env> (which only logs), any other node (which does
 * nothing). A node with more needs its attributes walked again.
 */
inline bool converts_from_slot(Node_slot const &slot)
{
	switch (slot.type) {
	case Node_slot::ARG: return slot.values <= 1;
	case Node_slot::ENV: return slot.vector() != Node_slot::ENVP
	                         || (slot.keys == 1 && slot.values == 1);
	case Node_slot::OTHER: return true;
	}
	return true;
}

/* the conversion of a node whose slot 'converts_from_slot', without the node */
inline void convert_slot(Node_slot const &slot,
                  char **&argv, int &arg_index,
                  char **&envp, int &env_index)
{
	switch (slot.type) {
	case Node_slot::ARG:
		/* an <arg> without "value" takes no slot */
		if (slot.vector() != Node_slot::ARGV)
			return;
		argv[arg_index++] = fresh_copy(slot.value);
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
			char *s = (char *)fresh_block(key_len + slot.value.len + 2);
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

