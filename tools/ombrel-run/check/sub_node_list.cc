#include <ombrel-run/check/sub_node_list.h>
#include <ombrel-run/check/tag_at.h>

namespace {

	/* the builder writes a line for each attribute an <env> lacks */
	size_t log_lines_of(Node_slot const &slot)
	{
		if (slot.type != Node_slot::ENV)
			return 0;
		return (slot.keys == 0) + (slot.values == 0);
	}
}


char const *why_no_slot(Node_slot const &slot)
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


Sub_node_list::Slotted Sub_node_list::Walk::next()
{
	Entry const &e = _list._entries[_next++];
	Node_slot::Vector const vector = e.slot.vector();
	unsigned long const index = vector == Node_slot::ARGV    ? _args++
	                          : vector == Node_slot::ENVP ? _envs++ : 0;
	return { e, vector, index };
}


Sub_node Sub_node_list::Walk::node(Slotted const &s, Place at, std::vector<std::string> const &log)
{
	Sub_node n { at, name_of(tag_at(s.entry.at, _list._text + _list._len)), s.vector, s.index,
	             why_no_slot(s.entry.slot) };
	for (size_t k = log_lines_of(s.entry.slot); k > 0 && _log < log.size(); k--)
		n.log.push_back(log[_log++]);
	return n;
}

