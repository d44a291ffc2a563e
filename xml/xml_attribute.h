#pragma once

/*
 * One name="value" attribute of a tag, as three token views into the text
 */

#include "../base/exception.h"
#include "token.h"

namespace Ombrel { class Xml_attribute; }


class Ombrel::Xml_attribute
{
	public:

		struct Scanner_policy_xml_identifier
		{
			/* 'i' is the character's position within the identifier */
			static bool identifier_char(char c, unsigned i)
			{
				return Xml_char::identifier_char((unsigned char)c, i);
			}
		};

		using Token = Ombrel::Token<Scanner_policy_xml_identifier>;

		class Invalid_syntax : public Exception { };

		/* the characters between the value's quotes */
		struct Value_text
		{
			char const   *start;
			unsigned long len;
		};

	private:

		Token _name;
		Token _equals;
		Token _value;

		/*
		 * Name, "=" and value, with whitespace allowed, not required,
		 * around each part: what skipping whitespace tokens and testing
		 * the kinds of the three tokens finds, measured on the text.
		 */
		struct _Parse
		{
			Xml_scan::Attribute raw { };
			char const *end = nullptr;
			bool ok = false;

			_Parse(Token t)
			{
				/* a token of 4 GiB or more has no attribute, as it has no length */
				if (!t.start() || t.max_len() >= Token::MAX_TEXT_LEN)
					return;
				end = t.start() + t.max_len();
				ok  = raw.parse(t.start(), end);
			}

			/* the attribute from 'd' on, in a text below 4 GiB that ends at 'end' */
			_Parse(char const *d, char const *end) : end(end), ok(raw.parse(d, end)) { }

			bool well_formed() const { return ok; }

			Token token(char const *p, unsigned long len) const
			{
				return Token::measured(p, (unsigned long)(end - p), len);
			}
		};

		Xml_attribute(_Parse const &p)
		:
			_name  (p.token(p.raw.name,   p.raw.name_len)),
			_equals(p.token(p.raw.equals, 1)),
			_value (p.token(p.raw.value,  p.raw.value_len))
		{ }

		static _Parse _checked(Token t)
		{
			_Parse p(t);
			if (!p.well_formed())
				throw Invalid_syntax();
			return p;
		}

	public:

		/**
		 * Constructor
		 *
		 * \param t  token at which the attribute begins, possibly the
		 *           whitespace in front of its name
		 *
		 * \throw Invalid_syntax  no well-formed attribute begins at 't'
		 */
		explicit Xml_attribute(Token t) : Xml_attribute(_checked(t)) { }

		/* true exactly when the constructor would not throw */
		static bool valid_at(Token t) { return _Parse(t).well_formed(); }

		/*
		 * Walk the attributes from token 't' on, calling 'fn' for each
		 * well-formed one until it returns true; returns the token where
		 * that attribute, or where no attribute, begins.
		 * Each attribute is parsed once, which is what testing it with
		 * 'valid_at' and then constructing it would find.
		 */
		template <typename FN>
		static Token for_each_from(Token t, FN const &fn)
		{
			/* after the first, each attribute is parsed from the position
			 * after the previous value: only the token where the walk
			 * ends is measured */
			_Parse p(t);
			char const *at = t.start();
			while (p.well_formed()) {
				if (fn(Xml_attribute(p)))
					break;
				at = p.raw.next();
				p  = _Parse(at, p.end);
			}
			return at == t.start() ? t : Token(at, (unsigned long)(p.end - at));
		}

		Token name()  const { return _name; }
		Token value() const { return _value; }

		/* the name equals 'query', byte for byte */
		bool name_is(char const *query) const { return Xml_scan::query_is(query, _name); }

		Value_text value_text() const
		{
			return { _value.start() + 1, _value.len() - 2 };
		}

		/* the token directly after the value's closing quote */
		Token next_token() const { return _value.next(); }
};
