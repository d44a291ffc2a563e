#pragma once

/*
 * Strings in one buffer: what a normal run's check keeps of the strings
 * main receives, made from the configuration's texts. A start checks
 * them and shows none, so they take no allocation each, as C strings of
 * their own would.
 */

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

class String_list
{
	private:

		struct Release { void operator()(char *p) const { ::operator delete(p); } };

		std::unique_ptr<char, Release> _bytes { };
		size_t                         _used = 0, _room = 0;
		std::vector<size_t>            _ends { };   /* of each string in '_bytes' */

		size_t _begin(size_t i) const { return i ? _ends[i - 1] : 0; }

		void _grow(size_t more);

	public:

		/* for the strings of a text of 'len' bytes */
		explicit String_list(size_t len = 0);

		/* a piece of the string being made */
		void append(std::string_view piece)
		{
			if (piece.size() > _room - _used)
				_grow(piece.size());
			if (!piece.empty())
				memcpy(_bytes.get() + _used, piece.data(), piece.size());
			_used += piece.size();
		}

		/* the string being made ends, at its first NUL, as a C string's copy would */
		void end_string();

		void push_back(std::string_view s) { append(s); end_string(); }

		size_t size()  const { return _ends.size(); }
		bool   empty() const { return _ends.empty(); }

		std::string_view operator[](size_t i) const
		{
			return { _bytes.get() + _begin(i), _ends[i] - _begin(i) };
		}
};
