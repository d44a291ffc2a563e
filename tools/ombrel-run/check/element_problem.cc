#include <cstdint>
#include <cstring>
#include <deque>

#include <xml/xml_node.h>

#include <ombrel-run/check/element_problem.h>
#include <ombrel-run/check/tag_at.h>

using Ombrel::Xml_node;
using Tag = Xml_node::Tag;

namespace {

	/*
	 * Positions of the open start tags, each kept as its distance to the
	 * one below in 7-bit groups, the first group of each marked by its high
	 * bit so that the top can be read backwards: a nesting of short tags
	 * costs one byte per level. A deque grows without copying.
	 */
	class Position_stack
	{
		private:

			std::deque<uint8_t> _bytes { };
			char const         *_top = nullptr;
			char const         *_base;

		public:

			explicit Position_stack(char const *base) : _base(base) { }

			bool        empty() const { return _bytes.empty(); }
			char const *top()   const { return _top; }

			void push(char const *p)
			{
				uint64_t const delta = (uint64_t)(p - (_top ? _top : _base));
				int groups = 1;
				while (groups < 10 && delta >> (7 * groups))
					groups++;
				for (int g = groups - 1; g >= 0; g--)
					_bytes.push_back((uint8_t)(((delta >> (7 * g)) & 0x7f) | (g == groups - 1 ? 0x80 : 0)));
				_top = p;
			}

			/* calls 'fn' for each open position below the top, downwards,
			 * until it returns true */
			template <typename FN>
			void find_below_top(FN const &fn) const
			{
				char const *p = _top;
				uint64_t delta = 0;
				int shift = 0;
				for (size_t i = _bytes.size(); i-- > 0; ) {
					uint8_t const b = _bytes[i];
					delta |= (uint64_t)(b & 0x7f) << shift;
					shift += 7;
					if (!(b & 0x80))
						continue;
					/* the bottom entry is the distance from the base */
					if (i == 0 || fn(p -= delta))
						return;
					delta = 0;
					shift = 0;
				}
			}

			void pop()
			{
				uint64_t delta = 0;
				for (int shift = 0; ; shift += 7) {
					uint8_t const b = _bytes.back();
					_bytes.pop_back();
					delta |= (uint64_t)(b & 0x7f) << shift;
					if (b & 0x80)
						break;
				}
				_top = _bytes.empty() ? nullptr : _top - delta;
			}
	};

	/* the walk of the end-tag search from the element's start tag on,
	 * pairing tags by depth */
	struct Pairing
	{
		char const *text, *end;
		Position_stack open;

		/* the first end tag whose name is not that of the element it closes */
		char const *mismatch_end = nullptr, *mismatch_start = nullptr;
		char const *closing_end  = nullptr;  /* the end tag that closed the outermost */
		char const *closed_by_mismatch = nullptr;  /* the element further out whose name it has */
		char const *stop         = nullptr;  /* the NUL or quote the walk stopped at */

		Pairing(char const *text, char const *start, char const *end)
		: text(text), end(end), open(text)
		{
			open.push(start);
			char const *const after_start = tag_at(start, end).next_token().start();
			Xml_node::Walk walk(Xml_node::Token(after_start, (unsigned long)(end - after_start)));
			for (Tag tag = walk.next(); tag.kind() != Tag::INVALID; tag = walk.next())
				if (!pair(tag))
					return;
			if (walk.at() != end)
				stop = walk.at();
		}

		char const *innermost() const { return open.top(); }

		/* false once the outermost element is closed */
		bool pair(Tag const &tag)
		{
			char const *const at = tag.token().start();
			if (tag.kind() == Tag::START)
				open.push(at);
			if (tag.kind() != Tag::END)
				return true;

			Tag const opening = tag_at(innermost(), end);
			if (!mismatch_end && !Ombrel::Xml_scan::same_name(opening.name(), tag.name())) {
				mismatch_end   = at;
				mismatch_start = innermost();

				/* the end tag of an element further out: the ones inside it were left open */
				open.find_below_top([&] (char const *p) {
					if (Ombrel::Xml_scan::same_name(tag_at(p, end).name(), tag.name()))
						closed_by_mismatch = p;
					return closed_by_mismatch != nullptr; });
			}
			open.pop();
			if (open.empty()) {
				closing_end = at;
				return false;
			}
			return true;
		}
	};
}


Element_problem element_problem(char const *text, char const *start, char const *end,
                                Locator &locator)
{
	Pairing const pairing(text, start, end);

	auto opened = [&] (char const *p) {
		return bracketed(tag_at(p, end)) + " opened at " + place_text(locator.at(p)); };
	auto mismatch = [&] {
		return "the end tag " + bracketed(tag_at(pairing.mismatch_end, end), "</") + " does not match "
		     + opened(pairing.mismatch_start); };

	/* the element's own end tag carries another name */
	if (pairing.closing_end)
		return pairing.mismatch_end
		     ? Element_problem { pairing.mismatch_end, mismatch() }
		     : Element_problem { start, opened(start) + " is not well-formed" };

	std::string const outermost = opened(start);

	/* an element left open, its parent's end tag taken for its own: a
	 * start tag meant as an empty-element tag, most likely */
	if (pairing.mismatch_end && pairing.closed_by_mismatch) {
		std::string const name = bracketed(tag_at(pairing.mismatch_start, end));
		return { pairing.mismatch_start,
		         opened(pairing.mismatch_start) + " is never closed: the end tag "
		         + bracketed(tag_at(pairing.mismatch_end, end), "</") + " at "
		         + place_text(locator.at(pairing.mismatch_end)) + " belongs to "
		         + opened(pairing.closed_by_mismatch),
		         "end the start tag with '/>' if " + name + " has no content, or close it with "
		         + bracketed(tag_at(pairing.mismatch_start, end), "</") };
	}

	/* an inner end tag of another name is the likely cause */
	if (pairing.mismatch_end)
		return { pairing.mismatch_end, mismatch() + ", so " + outermost + " is not closed" };

	if (pairing.stop && *pairing.stop == 0)
		return { pairing.stop, "a NUL byte ends the text inside " + opened(pairing.innermost()) };
	if (pairing.stop)
		return { pairing.stop, "the double quote is never closed, so " + outermost + " is not closed" };

	char const *innermost = pairing.innermost();
	if (innermost == start)
		return { start, bracketed(tag_at(start, end)) + " is not closed" };
	return { innermost, opened(innermost) + " is not closed, so " + outermost + " is not closed either",
	         "end the start tag with '/>' if " + bracketed(tag_at(innermost, end)) + " has no content" };
}
