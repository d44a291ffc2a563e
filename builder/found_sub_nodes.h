#pragma once

/*
 * The sub-nodes that the count pass found, kept for the fill pass
 *
 * Within one build the fill pass converts the sub-nodes that the count
 * pass kept without searching for them or reading their attributes
 * again. Most sub-nodes convert from their slot alone
 * ('converts_from_slot'): of those only the kind and the places of the
 * two texts are kept, 17 bytes each, as offsets from the first text kept
 * (the whole text is below 4 GiB). A node that needs itself again (several
 * "value" or "key" attributes) is kept whole in a small area of its own.
 * When either area is full, the kept prefix ends: the first sub-node not
 * kept is kept as a view, and the fill pass walks on from it over its
 * following siblings, the same sub-nodes the count pass's walk met after
 * it, so it also ends at the same malformed one. Nodes that convert to nothing (other types, an
 * <arg> without "value") are not kept. Nothing outlives the build, and
 * the kept nodes are views.
 */

#include <cassert>
#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>

#include <builder/convert_node.h>
#include <builder/node_slot.h>

class Found_sub_nodes
{
	public:

		/*
		 * The stack this takes is fixed, below 32 KB: it covers the
		 * sub-nodes of a configuration of 64 KB written one plain <arg>
		 * or <env> a line (about 1,500 of about 43 bytes), and it is left
		 * before 'main' runs on the same stack, which is far larger.
		 */
		static constexpr unsigned CAPACITY      = 1792;
		static constexpr unsigned FULL_CAPACITY = 8;

	private:

		using Value_text = Ombrel::Xml_attribute::Value_text;

		/* a sub-node that converts from its slot, or the index of a full one */
		struct Texts
		{
			uint32_t key_offset, key_len, value_offset, value_len;
		};

		struct Kind
		{
			uint8_t env : 1, has_key : 1, has_value : 1, full : 1;
		};

		struct Full
		{
			Ombrel::Xml_node node;
			Node_slot        slot;
		};

		Texts _texts[CAPACITY];
		Kind  _kinds[CAPACITY];

		/* room only: each entry is built when it is kept */
		union Full_room
		{
			Full full[FULL_CAPACITY];
			Full_room() { }
		} _full_room;

		static_assert(std::is_trivially_destructible_v<Full>, "the room is never cleaned up");

		unsigned _kept = 0, _full_kept = 0;

		/* where the offsets count from: the first text kept */
		char const *_origin = nullptr;

		/* the first sub-node not kept, where the fill pass walks on */
		std::optional<Ombrel::Xml_node> _first_missing { };

		uint32_t _offset(Value_text t) const
		{
			assert(t.start >= _origin && (unsigned long)(t.start - _origin) <= UINT32_MAX);
			return (uint32_t)(t.start - _origin);
		}

		Value_text _text(uint32_t offset, uint32_t len) const { return { _origin + offset, len }; }

		void _keep_texts(Node_slot const &slot)
		{
			bool const has_key = slot.keys > 0, has_value = slot.values > 0;

			/* the first text kept comes first in the text, its node's
			 * key or value, whichever stands first */
			if (!_origin) {
				if (has_key && has_value)
					_origin = slot.key.start < slot.value.start ? slot.key.start : slot.value.start;
				else if (has_key)
					_origin = slot.key.start;
				else if (has_value)
					_origin = slot.value.start;
			}
			Texts &t = _texts[_kept];
			t = Texts { };
			if (has_key)   { t.key_offset   = _offset(slot.key);   t.key_len   = (uint32_t)slot.key.len; }
			if (has_value) { t.value_offset = _offset(slot.value); t.value_len = (uint32_t)slot.value.len; }
			_kinds[_kept++] = Kind { slot.type == Node_slot::ENV, has_key, has_value, false };
		}

		/* the slot of a compact entry, as 'Node_slot::of' gave it save
		 * the counts, which 'convert_slot' reads only as present or not */
		Node_slot _slot(unsigned i) const
		{
			Kind const k = _kinds[i];
			Texts const &t = _texts[i];
			Node_slot s;
			s.type   = k.env ? Node_slot::ENV : Node_slot::ARG;
			s.keys   = k.has_key;
			s.values = k.has_value;
			if (k.has_key)   s.key   = _text(t.key_offset, t.key_len);
			if (k.has_value) s.value = _text(t.value_offset, t.value_len);
			return s;
		}

	public:

		Found_sub_nodes() { }

		/* give the next sub-node of the count pass's walk */
		void add(Ombrel::Xml_node const &node, Node_slot const &slot)
		{
			bool const converts_to_nothing = slot.type == Node_slot::OTHER
				|| (slot.type == Node_slot::ARG && slot.values == 0);
			if (converts_to_nothing || _first_missing)
				return;

			bool const from_slot = converts_from_slot(slot);
			if (_kept == CAPACITY || (!from_slot && _full_kept == FULL_CAPACITY)) {
				_first_missing.emplace(node);
				return;
			}
			if (from_slot) {
				_keep_texts(slot);
				return;
			}
			_texts[_kept] = Texts { _full_kept, 0, 0, 0 };
			_kinds[_kept++] = Kind { 0, 0, 0, true };
			new (&_full_room.full[_full_kept++]) Full { node, slot };
		}

		/*
		 * For each sub-node that 'add' was given, in document order, call
		 * 'from_slot(slot)' when its slot alone converts it, else
		 * 'from_node(node, slot)'
		 */
		template <typename FROM_SLOT, typename FROM_NODE>
		void for_each(FROM_SLOT const &from_slot, FROM_NODE const &from_node) const
		{
			for (unsigned i = 0; i < _kept; i++) {
				if (_kinds[i].full) {
					Full const &f = _full_room.full[_texts[i].key_offset];
					from_node(f.node, f.slot);
				} else
					from_slot(_slot(i));
			}

			if (!_first_missing)
				return;

			/* the first one was kept as a view, the following ones are told */
			bool first = true;
			Node_slot::Observer observer;
			_first_missing->visit_self_and_following_siblings([&] (Ombrel::Xml_node const &n) {
				from_node(n, first ? Node_slot::of(n) : observer.slot);
				first = false;
			}, observer);
		}
};

static_assert(sizeof(Found_sub_nodes) <= 32 * 1024, "the stack budget of the kept sub-nodes");
