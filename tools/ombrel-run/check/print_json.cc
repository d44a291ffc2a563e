#include <algorithm>
#include <charconv>
#include <string_view>

#include <nlohmann/json.hpp>

#include <ombrel-run/files/escape.h>
#include <ombrel-run/check/print_report.h>

namespace {

	/*
	 * One JSON document written as it goes, laid out as nlohmann's
	 * dump(2) lays out the same document, without building it first: a
	 * report on a large configuration is written in a fixed amount of
	 * memory beyond the report itself. Containers nest only a few deep.
	 * The pieces are gathered in a buffer of its own and written a block
	 * at a time: a document of many small members costs no call per piece.
	 */
	class Json_stream
	{
		private:

			static constexpr size_t BLOCK = 64 * 1024;

			FILE       *_out;
			std::string _buffer { };
			unsigned    _depth = 0;
			bool        _empty[8] { };  /* the container at each depth has no member yet */

			void _put(std::string_view s)
			{
				_buffer.append(s);
				if (_buffer.size() >= BLOCK)
					flush();
			}

			void _put(char c) { _put(std::string_view(&c, 1)); }

			void _indent(unsigned depth) { _put(std::string_view(_spaces, 2 * depth)); }

			static constexpr char _spaces[] = "                ";
			static_assert(sizeof(_spaces) > 2 * 7, "room for the deepest indentation");

			/* in front of each member of the innermost container */
			void _member()
			{
				if (_depth == 0)
					return;
				_put(_empty[_depth] ? "\n" : ",\n");
				_empty[_depth] = false;
				_indent(_depth);
			}

			void _open(char bracket)
			{
				_put(bracket);
				_empty[++_depth] = true;
			}

		public:

			explicit Json_stream(FILE *out) : _out(out) { _buffer.reserve(BLOCK + 256); }

			~Json_stream() { flush(); }

			void flush()
			{
				fwrite(_buffer.data(), 1, _buffer.size(), _out);
				_buffer.clear();
			}

			Json_stream &key(char const *name)
			{
				_member();
				_put('"');
				_put(name);
				_put("\": ");
				_pending_value = true;
				return *this;
			}

			void begin_object() { _value_start(); _open('{'); }
			void begin_array()  { _value_start(); _open('['); }

			void end(char bracket)
			{
				if (!_empty[_depth]) {
					_put('\n');
					_indent(_depth - 1);
				}
				_depth--;
				_put(bracket);
			}
			void end_object() { end('}'); }
			void end_array()  { end(']'); }

			/* configuration bytes need not be UTF-8: every invalid
			 * sequence is written as U+FFFD, as nlohmann's dump replaces it */
			void string(std::string_view s)
			{
				_value_start();

				/* printable ASCII but for '"' and '\\' is written as it is */
				bool const plain = std::all_of(s.begin(), s.end(), [] (unsigned char c) {
					return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
				if (plain) {
					_put('"');
					_put(s);
					_put('"');
					return;
				}
				_put(nlohmann::json(std::string(s)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
			}

			void number(unsigned long n)
			{
				_value_start();
				char digits[24];
				_put(std::string_view(digits, (size_t)(std::to_chars(digits, digits + sizeof(digits), n).ptr - digits)));
			}
			void boolean(bool b)         { _value_start(); _put(b ? "true" : "false"); }
			void null()                  { _value_start(); _put("null"); }

			void string_or_null(std::string const &s) { s.empty() ? null() : string(s); }

		private:

			bool _pending_value = false;  /* a key was written, its value follows */

			void _value_start()
			{
				if (_pending_value)
					_pending_value = false;
				else
					_member();
			}
	};

	/* the text, and the bytes themselves */
	void bytes(Json_stream &j, std::string_view s)
	{
		j.begin_object();
		j.key("text").string(s);
		j.key("hex").string(hex(s));
		j.end_object();
	}

	void place(Json_stream &j, Place const &at)
	{
		if (!at.known()) {
			j.null();
			return;
		}
		j.begin_object();
		j.key("line").number(at.line);
		j.key("column").number(at.column);
		j.end_object();
	}

	/* of main's strings or of log lines */
	template <typename Strings>
	void byte_list(Json_stream &j, Strings const &strings)
	{
		j.begin_array();
		for (size_t i = 0; i < strings.size(); i++)
			bytes(j, strings[i]);
		j.end_array();
	}

	void sub_nodes(Json_stream &j, Sub_node_list const &nodes, std::vector<std::string> const &log)
	{
		j.begin_array();
		nodes.for_each(log, [&] (Sub_node const &n) {
			j.begin_object();
			j.key("name").string(n.name);
			j.key("place"); place(j, n.at);
			j.key("slot").string_or_null(n.slot());
			j.key("why");
			if (n.why) j.string(n.why); else j.null();
			j.key("log").begin_array();
			for (std::string const &line : n.log)
				j.string(line);
			j.end_array();
			j.end_object();
		});
		j.end_array();
	}

	void diagnostics(Json_stream &j, std::vector<Diagnostic> const &all)
	{
		j.begin_array();
		for (Diagnostic const &d : all) {
			j.begin_object();
			j.key("severity").string(d.severity == Diagnostic::ERROR ? "error" : "warning");
			j.key("place"); place(j, d.at);
			j.key("message").string(d.message);
			j.key("hint").string_or_null(d.hint);
			j.key("kind").string_or_null(d.kind);
			j.end_object();
		}
		j.end_array();
	}
}


void print_json_report(Check_report const &report, FILE *out)
{
	bool const read = report.status != Check_report::MALFORMED;
	Json_stream j(out);
	j.begin_object();
	j.key("file").string(report.file);
	j.key("status").number((unsigned long)report.status);

	if (read) {
		j.key("root").begin_object();
		j.key("name").string(report.root);
		j.key("place"); place(j, report.root_at);
		j.end_object();

		j.key("sub_nodes"); sub_nodes(j, report.sub_nodes, report.log);

		j.key("walk").begin_object();
		j.key("complete").boolean(report.walk_complete);
		j.key("end"); place(j, report.walk_end);
		j.key("unread").number(report.unread);
		j.end_object();
	}
	j.key("diagnostics"); diagnostics(j, report.diagnostics);

	if (read) {
		j.key("argv"); byte_list(j, report.argv);
		j.key("default_argv").boolean(report.default_argv);
		j.key("environ"); byte_list(j, report.environ);
		if (report.environ_from_options)
			j.key("environ_from_options").number(report.environ_from_options);
		j.key("log"); byte_list(j, report.log);
		if (!report.isolated_view.empty()) {
			j.key("isolated_view").begin_array();
			for (std::string const &line : report.isolated_view)
				j.string(line);
			j.end_array();
		}
	}
	j.end_object();
	j.flush();
	putc('\n', out);
}
