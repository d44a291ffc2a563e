#pragma once

/*
 * The direct sub-nodes of the configuration as the walk meets them, five
 * bytes each: where its start tag begins and what it takes. A text can
 * hold a sub-node every few bytes, so what else a report shows of one
 * (its name, place, slot index and the builder's lines for it) is read
 * again from the text when it is asked for, in one pass when asked for in
 * document order.
 */

#include <cstdint>
#include <vector>

#include <ombrel-run/check/place.h>
#include <ombrel-run/check/sub_node.h>

class Sub_node_list
{
	public:

		/* the slot taken, or why none is */
		enum Kind : uint8_t { ARG, ENV, OTHER, ARG_WITHOUT_VALUE, ENV_WITHOUT_KEY_AND_VALUE,
		                      ENV_WITHOUT_KEY, ENV_WITHOUT_VALUE };

		/* what is kept of one sub-node: the '<' of its start tag, its kind
		 * and its slot's index among those of its vector */
		struct Entry
		{
			char const      *at;
			Kind             kind;
			Sub_node::Vector vector;
			unsigned long    index;
		};

		/* the sub-nodes in document order, each as it is kept */
		class Walk
		{
			private:

				Sub_node_list const &_list;
				size_t               _next  = 0;
				unsigned long        _args  = 0, _envs = 0;

			public:

				explicit Walk(Sub_node_list const &list) : _list(list) { }

				bool done() const { return _next >= _list.size(); }

				Entry next();
		};

		class Iterator
		{
			private:

				Sub_node_list const *_list;
				Walk                 _walk;
				Locator              _locator;
				Entry                _entry { };
				size_t               _at;

				void _read() { if (_at < _list->size()) _entry = _walk.next(); }

			public:

				Iterator(Sub_node_list const &list, size_t at)
				: _list(&list), _walk(list), _locator(list._text, list._len), _at(at) { _read(); }

				Sub_node operator*() { return _list->node(_entry, _locator.at(_entry.at)); }

				Iterator &operator++() { _at++; _read(); return *this; }

				bool operator!=(Iterator const &other) const { return _at != other._at; }
		};

	private:

		char const   *_text = nullptr;
		unsigned long _len  = 0;

		/* in two arrays, so that an entry takes no padding */
		std::vector<uint32_t> _offsets { };
		std::vector<Kind>     _kinds   { };

		bool _builder_lines = true;

	public:

		Sub_node_list() = default;

		/* for the sub-nodes of 'text', which outlives the list */
		Sub_node_list(char const *text, unsigned long len);

		void add(char const *at, Kind kind);

		/* the builder writes its lines only while it fills the vectors,
		 * which it does not when nothing takes a slot */
		void without_builder_lines() { _builder_lines = false; }

		size_t size()  const { return _offsets.size(); }
		bool   empty() const { return _offsets.empty(); }

		/* the whole sub-node of 'entry', placed at 'at' */
		Sub_node node(Entry const &entry, Place at) const;

		Iterator begin() const { return Iterator(*this, 0); }
		Iterator end()   const { return Iterator(*this, size()); }

		/* one sub-node, read from the start: for tests, not for a walk */
		Sub_node operator[](size_t i) const;
};
