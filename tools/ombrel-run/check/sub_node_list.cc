#include <ombrel-run/check/sub_node_list.h>
#include <ombrel-run/check/tag_at.h>

namespace {

	using Kind = Sub_node_list::Kind;

	Sub_node::Vector vector_of(Kind kind)
	{
		return kind == Sub_node_list::ARG ? Sub_node::ARGV
		     : kind == Sub_node_list::ENV ? Sub_node::ENVIRON : Sub_node::NONE;
	}

	char const *why_of(Kind kind)
	{
		switch (kind) {
		case Sub_node_list::ARG:
		case Sub_node_list::ENV:                       return nullptr;
		case Sub_node_list::OTHER:                     return "not <arg> or <env>";
		case Sub_node_list::ARG_WITHOUT_VALUE:         return "no 'value' attribute";
		case Sub_node_list::ENV_WITHOUT_KEY_AND_VALUE: return "no 'key' and no 'value' attribute";
		case Sub_node_list::ENV_WITHOUT_KEY:           return "no 'key' attribute";
		case Sub_node_list::ENV_WITHOUT_VALUE:         return "no 'value' attribute";
		}
		return nullptr;
	}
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
	_kinds.reserve(len / 4 + 1);
}


void Sub_node_list::add(char const *at, Kind kind)
{
	/* a text is shorter than 4 GiB */
	_offsets.push_back((uint32_t)(at - _text));
	_kinds.push_back(kind);
}


Sub_node_list::Entry Sub_node_list::Walk::next()
{
	Kind const kind = _list._kinds[_next];
	Entry e { _list._text + _list._offsets[_next], kind, vector_of(kind), 0 };
	_next++;
	if (e.vector == Sub_node::ARGV)    e.index = _args++;
	if (e.vector == Sub_node::ENVIRON) e.index = _envs++;
	return e;
}


Sub_node Sub_node_list::node(Entry const &e, Place at) const
{
	Sub_node n { at, name_of(tag_at(e.at, _text + _len)), e.vector, e.index, why_of(e.kind) };
	if (!_builder_lines)
		return n;

	bool const no_key   = e.kind == ENV_WITHOUT_KEY   || e.kind == ENV_WITHOUT_KEY_AND_VALUE;
	bool const no_value = e.kind == ENV_WITHOUT_VALUE || e.kind == ENV_WITHOUT_KEY_AND_VALUE;
	if (no_key)   n.log.push_back("<env> node lacks 'key' attribute");
	if (no_value) n.log.push_back("<env> node lacks 'value' attribute");
	return n;
}


Sub_node Sub_node_list::operator[](size_t i) const
{
	Iterator it = begin();
	for (size_t k = 0; k < i; k++)
		++it;
	return *it;
}
