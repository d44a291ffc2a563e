#include <ombrel-run/check/sub_node_list.h>
#include <ombrel-run/check/tag_at.h>

namespace {

	Sub_node::Vector vector_of(Node_slot const &slot)
	{
		switch (slot.vector()) {
		case Node_slot::ARGV: return Sub_node::ARGV;
		case Node_slot::ENVP: return Sub_node::ENVIRON;
		case Node_slot::NONE: break;
		}
		return Sub_node::NONE;
	}

	/* why a node takes no slot, by the rule of 'Node_slot::vector' */
	char const *why_of(Node_slot const &slot)
	{
		if (slot.vector() != Node_slot::NONE)
			return nullptr;
		switch (slot.type) {
		case Node_slot::OTHER: return "not <arg> or <env>";
		case Node_slot::ARG:   return "no 'value' attribute";
		case Node_slot::ENV:   break;
		}
		return !slot.keys && !slot.values ? "no 'key' and no 'value' attribute"
		     : !slot.keys                 ? "no 'key' attribute" : "no 'value' attribute";
	}

	/* the builder writes a line for each attribute an <env> lacks */
	size_t log_lines_of(Node_slot const &slot)
	{
		if (slot.type != Node_slot::ENV)
			return 0;
		return (slot.keys == 0) + (slot.values == 0);
	}
}


Sub_node_list::Slotted Sub_node_list::Walk::next()
{
	Entry const &e = _list._entries[_next++];
	Sub_node::Vector const vector = vector_of(e.slot);
	unsigned long const index = vector == Sub_node::ARGV    ? _args++
	                          : vector == Sub_node::ENVIRON ? _envs++ : 0;
	return { e, vector, index };
}


Sub_node Sub_node_list::Walk::node(Slotted const &s, Place at, std::vector<std::string> const &log)
{
	Sub_node n { at, name_of(tag_at(s.entry.at, _list._text + _list._len)), s.vector, s.index,
	             why_of(s.entry.slot) };
	for (size_t k = log_lines_of(s.entry.slot); k > 0 && _log < log.size(); k--)
		n.log.push_back(log[_log++]);
	return n;
}

