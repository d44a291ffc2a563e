#pragma once

/*
 * One name="value" attribute of a tag, as three token views into the text
 */

#include <base/exception.h>
#include <reference/xml/token.h>

namespace Reference { class Xml_attribute; }


class Reference::Xml_attribute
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

		using Token = Reference::Token<Scanner_policy_xml_identifier>;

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

		struct _Parse
		{
			Token name, equals, value;

			/* whitespace is allowed, not required, around each part */
			_Parse(Token t)
			:
				name  (t.skip_whitespace()),
				equals(name.next().skip_whitespace()),
				value (equals.next().skip_whitespace())
			{ }

			bool well_formed() const
			{
				return name.type() == Token::IDENTIFIER
				    && equals.len() && equals.start()[0] == '='
				    && value.type() == Token::QUOTED_STRING;
			}
		};

		Xml_attribute(_Parse const &p)
		: _name(p.name), _equals(p.equals), _value(p.value) { }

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
		 * well-formed one; returns the token where no attribute begins.
		 * Each attribute is parsed once, which is what testing it with
		 * 'valid_at' and then constructing it would find.
		 */
		template <typename FN>
		static Token for_each_from(Token t, FN const &fn)
		{
			while (valid_at(t)) {
				Xml_attribute const attr(t);
				if (fn(attr))
					return t;
				t = attr.next_token();
			}
			return t;
		}

		Token name()  const { return _name; }
		Token value() const { return _value; }

		Value_text value_text() const
		{
			return { _value.start() + 1, _value.len() - 2 };
		}

		/* the token directly after the value's closing quote */
		Token next_token() const { return _value.next(); }
};
