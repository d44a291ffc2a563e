#pragma once

/*
 * A fixed room of bytes written once from the front and read back in
 * the same order, with unsigned numbers seven bits a byte: a number
 * below 128 takes one byte, and one below 2^32 at most five
 */

#include <cstdint>

template <unsigned BYTES>
class Byte_record
{
	public:

		static constexpr unsigned MAX_NUMBER_BYTES = 5;

	private:

		uint8_t  _bytes[BYTES];
		unsigned _used = 0;

	public:

		Byte_record() { }

		/* the room holds 'n' more bytes */
		bool fits(unsigned n) const { return BYTES - _used >= n; }

		unsigned used() const { return _used; }

		/*
		 * Writes bytes at the record's end, its position held apart while
		 * it writes: a byte stored at '_bytes[_used]' may alias '_used'
		 * as far as the compiler knows, which then reads it again after
		 * every byte. The record's end moves when the writer goes.
		 */
		class Writer
		{
			private:

				Byte_record &_record;
				uint8_t     *_at;

			public:

				explicit Writer(Byte_record &r) : _record(r), _at(r._bytes + r._used) { }

				~Writer() { _record._used = (unsigned)(_at - _record._bytes); }

				Writer(Writer const &) = delete;
				Writer &operator = (Writer const &) = delete;

				/* the caller has made sure that the room 'fits' what it puts */
				void put(uint8_t b) { *_at++ = b; }

				void put_number(unsigned long n)
				{
					for (; n >= 0x80; n >>= 7)
						put((uint8_t)(n | 0x80));
					put((uint8_t)n);
				}
		};

		void put(uint8_t b) { Writer(*this).put(b); }

		void put_number(unsigned long n) { Writer(*this).put_number(n); }

		/* reads the record from its front */
		class Reader
		{
			private:

				uint8_t const *_at;
				uint8_t const *_end;

			public:

				explicit Reader(Byte_record const &r) : _at(r._bytes), _end(r._bytes + r._used) { }

				bool at_end() const { return _at == _end; }

				uint8_t get() { return *_at++; }

				unsigned long get_number()
				{
					/* most numbers here take one byte */
					if (!(*_at & 0x80))
						return get();

					unsigned long n = 0;
					for (unsigned shift = 0;; shift += 7) {
						uint8_t const b = get();
						n |= (unsigned long)(b & 0x7f) << shift;
						if (!(b & 0x80))
							return n;
					}
				}
		};
};
