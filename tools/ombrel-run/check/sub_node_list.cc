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


namespace { enum : uint8_t { TYPE = 3, KEY = 4, VALUE = 8 }; }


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


void Sub_node_list::add(char const *at, Node_slot const &slot)
{
	/* a text is shorter than 4 GiB */
	_offsets.push_back((uint32_t)(at - _text));
	_shapes.push_back((uint8_t)(slot.type | (slot.keys ? KEY : 0) | (slot.values ? VALUE : 0)));
}


Sub_node_list::Slotted Sub_node_list::Walk::next()
{
	uint8_t const shape = _list._shapes[_next];
	Node_slot slot;
	slot.type   = (Node_slot::Type)(shape & TYPE);
	slot.keys   = (shape & KEY)   ? 1 : 0;
	slot.values = (shape & VALUE) ? 1 : 0;
	Node_slot::Vector const vector = slot.vector();
	unsigned long const index = vector == Node_slot::ARGV ? _args++
	                          : vector == Node_slot::ENVP ? _envs++ : 0;
	return { _list._text + _list._offsets[_next++], slot, vector, index };
}


Sub_node Sub_node_list::Walk::node(Slotted const &s, Place at, std::vector<std::string> const &log)
{
	Sub_node n { at, name_of(tag_at(s.at, _list._text + _list._len)), s.vector, s.index,
	             why_no_slot(s.slot) };
	for (size_t k = log_lines_of(s.slot); k > 0 && _log < log.size(); k--)
		n.log.push_back(log[_log++]);
	return n;
}

