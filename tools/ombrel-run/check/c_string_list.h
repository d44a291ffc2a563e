#pragma once

/*
 * The strings main receives, as C strings of their own: those the
 * builder made are kept as it made them rather than copied, so that a
 * report on a large configuration does not hold its vectors twice.
 */

#include <string>
#include <string_view>
#include <vector>

class C_string_list
{
	private:

		std::vector<char *> _strings { };  /* each one malloc'd, ours */

		void _free();

	public:

		C_string_list() = default;
		C_string_list(C_string_list const &other);
		C_string_list(C_string_list &&other) noexcept : _strings(std::move(other._strings)) { }
		~C_string_list() { _free(); }

		C_string_list &operator=(C_string_list const &other);
		C_string_list &operator=(C_string_list &&other) noexcept;

		/* a copy of 's' up to its first NUL, as a C string holds it */
		void push_back(std::string_view s);

		/* 's', malloc'd, becomes the list's */
		void adopt(char *s);

		void reserve(size_t n) { _strings.reserve(n); }

		size_t size()  const { return _strings.size(); }
		bool   empty() const { return _strings.empty(); }

		std::string_view operator[](size_t i) const { return _strings[i]; }

		bool operator==(C_string_list const &other) const;
		bool operator==(std::vector<std::string> const &other) const;
};
