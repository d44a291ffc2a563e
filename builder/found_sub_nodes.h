#pragma once

/*
 * The sub-nodes that the count pass found, kept for the fill pass
 *
 * Within one build the fill pass converts the sub-nodes that the count
 * pass kept without searching for them or reading their attributes
 * again. The number kept is fixed, and with it the stack this takes
 * (about 6 KB): it covers a typical configuration, about a dozen
 * sub-nodes, and one of 1 KB. For the ones that do not fit, the fill
 * pass walks the configuration again and passes over the kept ones; the
 * walk meets the same sub-nodes as the count pass's, so it also ends at
 * the same malformed one. Nodes of other types than <arg> and <env> are
 * not kept, as their conversion does nothing. Nothing outlives the
 * build, and the nodes are views.
 */

#include <new>
#include <type_traits>

#include <builder/node_slot.h>

class Found_sub_nodes
{
	public:

		static constexpr unsigned CAPACITY = 32;

	private:

		struct Found
		{
			Ombrel::Xml_node node;
			Node_slot        slot;
		};

		/* room only: each entry is built when it is kept */
		union Room
		{
			Found found[CAPACITY];
			Room() { }
		} _room;

		static_assert(std::is_trivially_destructible_v<Found>, "the room is never cleaned up");

		unsigned _kept = 0;

		/* whether a sub-node was not kept, and its position in the walk */
		bool     _missing = false;
		unsigned _first_missing = 0;

	public:

		/* give the sub-node at 'position' of the count pass's walk */
		void add(unsigned position, Ombrel::Xml_node const &node, Node_slot const &slot)
		{
			if (slot.type == Node_slot::OTHER || _missing)
				return;

			if (_kept == CAPACITY) {
				_missing       = true;
				_first_missing = position;
				return;
			}
			new (&_room.found[_kept++]) Found { node, slot };
		}

		/* call 'fn(node, slot)' for each sub-node of 'config' that 'add'
		 * was given, in document order */
		template <typename FN>
		void for_each(Ombrel::Xml_node const &config, FN const &fn) const
		{
			for (unsigned i = 0; i < _kept; i++)
				fn(_room.found[i].node, _room.found[i].slot);

			if (!_missing)
				return;

			unsigned position = 0;
			config.visit_sub_nodes([&] (Ombrel::Xml_node const &n) {
				if (position++ >= _first_missing)
					fn(n, Node_slot::of(n)); });
		}
};
