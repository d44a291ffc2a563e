#pragma once

/*
 * The direct sub-nodes of the configuration as the walk meets them: where
 * each start tag begins and the slot the builder's rule gives it
 * ('Node_slot'). What a report shows of one is derived from these: its
 * name and place, read again from the text, the slot's index, why it
 * takes none, and its share of the lines the builder wrote. A text can
 * hold a sub-node every four bytes, so each is kept in five: its start
 * tag's offset, and of its slot the type and whether a key and a value
 * are given, which is all the rule and the reasons ask of it.
 */

#include <cstdint>
#include <string>
#include <vector>

#include <builder/node_slot.h>

#include <ombrel-run/check/place.h>
#include <ombrel-run/check/sub_node.h>

/* why a node of 'slot' takes no slot, by the rule of 'Node_slot::vector', or null */
char const *why_no_slot(Node_slot const &slot);

class Sub_node_list
{
	public:

		/* one sub-node as the walk in document order gives it */
		struct Slotted
		{
			char const       *at;     /* the '<' of its start tag */
			Node_slot         slot;   /* without the texts of key and value */
			Node_slot::Vector vector;
			unsigned long     index;  /* among the slots of its vector */
		};

		/* the sub-nodes in document order, with their slots counted */
		class Walk
		{
			private:

				Sub_node_list const &_list;
				size_t               _next = 0;
				unsigned long        _args = 0, _envs = 0;
				size_t               _log  = 0;   /* the builder's lines given out */

			public:

				explicit Walk(Sub_node_list const &list) : _list(list) { }

				bool done() const { return _next >= _list.size(); }

				/* inline: the checks of every string call it */
				Slotted next()
				{
					uint8_t const shape = _list._shapes[_next];
					Node_slot slot;
					slot.type   = (Node_slot::Type)(shape & SHAPE_TYPE);
					slot.keys   = (shape & SHAPE_KEY)   ? 1 : 0;
					slot.values = (shape & SHAPE_VALUE) ? 1 : 0;
					Node_slot::Vector const vector = slot.vector();
					unsigned long const index = vector == Node_slot::ARGV ? _args++
					                          : vector == Node_slot::ENVP ? _envs++ : 0;
					return { _list._text + _list._offsets[_next++], slot, vector, index };
				}

				/* the whole sub-node 'next' gave, placed at 'at', with its
				 * share of 'log', the builder's lines in the order written */
				Sub_node node(Slotted const &s, Place at, std::vector<std::string> const &log);
		};

	private:

		/* a sub-node's shape: its slot's type, and whether a key and a value are given */
		enum : uint8_t { SHAPE_TYPE = 3, SHAPE_KEY = 4, SHAPE_VALUE = 8 };

		char const   *_text = nullptr;
		unsigned long _len  = 0;

		/* in two arrays, so that an entry takes no padding */
		std::vector<uint32_t> _offsets { };
		std::vector<uint8_t>  _shapes  { };

	public:

		Sub_node_list() = default;

		/* for the sub-nodes of 'text', which outlives the list */
		Sub_node_list(char const *text, unsigned long len);

		/* in the walk's loop, once a sub-node */
		void add(char const *at, Node_slot const &slot)
		{
			/* a text is shorter than 4 GiB */
			_offsets.push_back((uint32_t)(at - _text));
			_shapes.push_back((uint8_t)(slot.type | (slot.keys ? SHAPE_KEY : 0) | (slot.values ? SHAPE_VALUE : 0)));
		}

		size_t size()  const { return _offsets.size(); }
		bool   empty() const { return _offsets.empty(); }

		/* call 'fn' with every sub-node in document order, read again from
		 * the text, with its share of 'log' */
		template <typename FN>
		void for_each(std::vector<std::string> const &log, FN const &fn) const
		{
			Locator locator(_text, _len);
			for (Walk walk(*this); !walk.done(); ) {
				Slotted const s = walk.next();
				fn(walk.node(s, locator.at(s.at), log));
			}
		}
};
