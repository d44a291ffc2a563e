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


Sub_node_list::Sub_node_list(char const *text, unsigned long len)
: _text(text), _len(len)
{
	/*
	 * A sub-node takes at least four bytes ("<a/>"): room for as many as
	 * the text can hold is taken at once, so that the arrays never grow
	 * by copying. Of a large text the room not used is never touched and
	 * takes no memory.
	 */
	_offsets.reserve(len / 4 + 1);
	_shapes.reserve(len / 4 + 1);
}




Sub_node Sub_node_list::Walk::node(Slotted const &s, Place at, std::vector<std::string> const &log)
{
	Sub_node n { at, name_of(tag_at(s.at, _list._text + _list._len)), s.vector, s.index,
	             why_no_slot(s.slot) };
	for (size_t k = log_lines_of(s.slot); k > 0 && _log < log.size(); k--)
		n.log.push_back(log[_log++]);
	return n;
}

