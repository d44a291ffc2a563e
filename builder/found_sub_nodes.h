#pragma once

/*
 * The sub-nodes that the count pass found, kept for the fill pass
 *
 * Within one build the fill pass converts the sub-nodes that the count
 * pass kept without searching for them again. They are kept in document
 * order in a fixed record, each as one of
 *
 * - its texts: most sub-nodes convert from their slot alone
 *   ('converts_from_slot'), and of those the kind and the places of the
 *   two texts are kept, each place as its distance from the place kept
 *   before, about five bytes a node;
 * - the whole node, for one that needs itself again (several "value" or
 *   "key" attributes), in a small area of its own;
 * - the position of its start tag alone, a byte or two: once the texts
 *   have taken their share of the record, or the area of whole nodes is
 *   full. The fill pass reads such a start tag again, but nothing
 *   between them (comments, the subtrees of other nodes).
 *
 * When the record is full, the first sub-node not kept is kept as a
 * view, and the fill pass walks on from it over its following siblings,
 * the same sub-nodes the count pass's walk met after it, so it also ends
 * at the same malformed one. Nodes that convert to nothing (other types,
 * an <arg> without "value") are not kept. Nothing outlives the build,
 * and the kept nodes are views.
 */

#include <cstdint>
#include <new>
#include <optional>
#include <type_traits>

#include <builder/byte_record.h>
#include <builder/convert_node.h>
#include <builder/node_slot.h>

class Found_sub_nodes
{
	public:

		/*
		 * The stack this takes is fixed, below 32 KB: it keeps the texts
		 * of the sub-nodes of a configuration of 64 KB written one plain
		 * <arg> or <env> a line, and of 1 MB of such lines with comments
		 * or subtrees between them it keeps nearly every sub-node, most
		 * by position. It is left before 'main' runs on the same stack,
		 * which is far larger.
		 */
		static constexpr unsigned RECORD_BYTES  = 30 * 1024;
		static constexpr unsigned TEXT_BYTES    = 12 * 1024;  /* the texts' share */
		static constexpr unsigned FULL_CAPACITY = 8;

	private:

		using Value_text = Ombrel::Xml_attribute::Value_text;
		using Record     = Byte_record<RECORD_BYTES>;

		/*
		 * The first byte of an entry: what is kept and, of texts, which;
		 * of a position the lowest five bits of its distance, and whether
		 * the rest follows as a number
		 */
		enum : uint8_t {
			TEXTS = 0, FULL = 1, POSITION = 2, WHAT = 3,

			ENV = 1 << 2, HAS_KEY = 1 << 3, HAS_VALUE = 1 << 4, KEY_FIRST = 1 << 5,

			FARTHER = 1 << 2, DISTANCE_SHIFT = 3,
		};

		/* the longest entry: its first byte and four numbers */
		static constexpr unsigned MAX_ENTRY_BYTES = 1 + 4 * Record::MAX_NUMBER_BYTES;

		struct Full
		{
			Ombrel::Xml_node node;
			Node_slot        slot;
		};

		Record _record { };

		/* room only: each entry is built when it is kept */
		union Full_room
		{
			Full full[FULL_CAPACITY];
			Full_room() { }
		} _full_room;

		static_assert(std::is_trivially_destructible_v<Full>, "the room is never cleaned up");

		unsigned _full_kept = 0;

		/*
		 * Places are kept as distances from the place kept before, which
		 * lies in front: the sub-nodes' texts and tags follow each other
		 * in document order, and of each node's two texts the one in
		 * front is kept first. Before the first, it is the start of the
		 * configuration's start tag, in front of every sub-node.
		 */
		char const *const _origin;
		char const       *_last = _origin;

		/* where the region of the sub-nodes kept by position ends */
		char const *_region_end = nullptr;

		/* the first sub-node not kept, where the fill pass walks on */
		std::optional<Ombrel::Xml_node> _first_missing { };

		/* the distance to 'p' from the place kept before, which 'p' becomes */
		unsigned long _distance(char const *p)
		{
			unsigned long const d = (unsigned long)(p - _last);
			_last = p;
			return d;
		}

		void _keep_position(char const *p)
		{
			unsigned long const d = _distance(p);
			unsigned long const low = d & ((1ul << (8 - DISTANCE_SHIFT)) - 1), rest = d >> (8 - DISTANCE_SHIFT);
			Record::Writer w(_record);
			w.put((uint8_t)(POSITION | (rest ? FARTHER : 0) | low << DISTANCE_SHIFT));
			if (rest)
				w.put_number(rest);
		}

		static char const *_read_position(uint8_t first, Record::Reader &read, char const *last)
		{
			unsigned long d = first >> DISTANCE_SHIFT;
			if (first & FARTHER)
				d |= read.get_number() << (8 - DISTANCE_SHIFT);
			return last + d;
		}

		void _keep_texts(Node_slot const &slot)
		{
			bool const has_key = slot.keys > 0, has_value = slot.values > 0;
			bool const key_first = has_key && (!has_value || slot.key.start < slot.value.start);
			Record::Writer w(_record);
			w.put((uint8_t)(TEXTS | (slot.type == Node_slot::ENV ? ENV : 0)
			                      | (has_key   ? HAS_KEY   : 0)
			                      | (has_value ? HAS_VALUE : 0)
			                      | (key_first ? KEY_FIRST : 0)));

			/* the place kept before is held apart while bytes are written, too */
			char const *last = _last;
			auto const keep = [&] (Value_text t) {
				w.put_number((unsigned long)(t.start - last));
				w.put_number(t.len);
				last = t.start;
			};
			if (key_first)             keep(slot.key);
			if (has_value)             keep(slot.value);
			if (has_key && !key_first) keep(slot.key);
			_last = last;
		}

		/* what '_keep_texts' kept, read back as the slot 'Node_slot::of'
		 * gave, except for the counts: 'convert_slot' reads them only as
		 * present or not */
		static Node_slot _texts_slot(uint8_t first, Record::Reader &read, char const *&last)
		{
			auto const text = [&] () {
				last += read.get_number();
				return Value_text { last, read.get_number() };
			};

			Node_slot s;
			s.type   = (first & ENV)       ? Node_slot::ENV : Node_slot::ARG;
			s.keys   = (first & HAS_KEY)   ? 1 : 0;
			s.values = (first & HAS_VALUE) ? 1 : 0;
			if (first & KEY_FIRST)              s.key   = text();
			if (s.values)                       s.value = text();
			if (s.keys && !(first & KEY_FIRST)) s.key   = text();
			return s;
		}

	public:

		/* for the sub-nodes of 'config' */
		explicit Found_sub_nodes(Ombrel::Xml_node const &config)
		: _origin(config.start_tag().token().start()) { }

		/* give the next sub-node of the count pass's walk */
		void add(Ombrel::Xml_node const &node, Node_slot const &slot)
		{
			bool const converts_to_nothing = slot.type == Node_slot::OTHER
				|| (slot.type == Node_slot::ARG && slot.values == 0);

			/* the texts' share ends before the record is full, so the
			 * most common case needs neither test of fullness */
			static_assert(TEXT_BYTES + MAX_ENTRY_BYTES <= RECORD_BYTES);
			bool const from_slot = converts_from_slot(slot);
			if (from_slot && _record.used() < TEXT_BYTES) {
				if (!converts_to_nothing)
					_keep_texts(slot);
				return;
			}

			if (converts_to_nothing || _first_missing)
				return;

			if (!_record.fits(MAX_ENTRY_BYTES)) {
				_first_missing.emplace(node);
				return;
			}

			if (!from_slot && _full_kept < FULL_CAPACITY) {
				_record.put(FULL);
				_record.put((uint8_t)_full_kept);
				new (&_full_room.full[_full_kept++]) Full { node, slot };
				return;
			}

			/* siblings share the region's end */
			Ombrel::Xml_node::Token const at = node.start_tag().token();
			_region_end = at.start() + at.max_len();
			_keep_position(at.start());
		}

		/*
		 * For each sub-node that 'add' was given, in document order, call
		 * 'from_slot(slot)' when its slot alone converts it, else
		 * 'from_node(node, slot)'
		 */
		template <typename FROM_SLOT, typename FROM_NODE>
		void for_each(FROM_SLOT const &from_slot, FROM_NODE const &from_node) const
		{
			char const *last = _origin;
			Node_slot::Observer told;
			for (Record::Reader read(_record); !read.at_end(); ) {
				uint8_t const first = read.get();
				switch (first & WHAT) {
				case TEXTS:
					from_slot(_texts_slot(first, read, last));
					break;
				case FULL:
					{
						Full const &f = _full_room.full[read.get()];
						from_node(f.node, f.slot);
					}
					break;
				default:
					{
						last = _read_position(first, read, last);
						told.tell_start_tag(last, _region_end);
						Node_slot const &slot = told.slot;
						if (converts_from_slot(slot))
							from_slot(slot);
						else
							from_node(Ombrel::Xml_node(last, (unsigned long)(_region_end - last)), slot);
					}
					break;
				}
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
