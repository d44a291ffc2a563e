#pragma once

/*
 * What the reader passes over in silence, told as warnings with their
 * places: text and markup in front of the configuration element, between
 * its sub-nodes and behind it, and <arg> and <env> nested too deep.
 */

#include <string>

#include <xml/scan.h>

#include <ombrel-run/check/text_teller.h>
#include <ombrel-run/check/warnings.h>

/* [text, root_at) in front of the configuration's start tag at 'root_at' */
void tell_before_root(Warnings &w, char const *text, char const *root_at);

/*
 * What lies between the sub-nodes of the configuration <'root'>, told by
 * the walk that visits them (an observer of 'Xml_node::visit_sub_nodes'):
 * each stretch in front of a sub-node, and the one behind the last, up to
 * the tag at which the walk ends
 */
class Between_sub_nodes : public Ombrel::Xml_scan::No_tag_observer
{
	private:

		Warnings          &_c;
		std::string const &_root;
		Text_teller        _teller { };
		bool               _reached_tag = false;

		void _tell_text(char const *at, char const *to);

	public:

		Between_sub_nodes(Warnings &c, std::string const &root);

		/* in the walk's loop: nearly every stretch is whitespace alone */
		void text(char const *from, char const *to)
		{
			if (char const *const at = _teller.text(from, to))
				_tell_text(at, to);
		}

		void unclosed_comment(char const *at);
		void not_a_tag(char const *at);
		void name(char const *, unsigned long) { _reached_tag = true; }

		/* a sub-node was visited: a new stretch begins behind it */
		void next_stretch()
		{
			_teller = { };
			_reached_tag = false;
		}

		/* the walk reached a tag in this stretch: it has been told */
		bool reached_tag() const { return _reached_tag; }
};

/* [from, to), the content of the sub-node <'parent'> at 'parent_at' */
void tell_nested(Warnings &w, std::string const &parent, char const *parent_at,
                 char const *from, char const *to);

/* [from, end of text) behind the configuration element <'root'> */
void tell_after_root(Warnings &w, std::string const &root, char const *from);
