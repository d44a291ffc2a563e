/*
 * Keeps malloc'd strings that the list alone frees. Copying goes through push_back, which
 * duplicates the string and hands it to adopt; moving takes the pointers over as they are.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include <ombrel-run/check/c_string_list.h>

void C_string_list::_free()
{
	for (char *s : _strings)
		free(s);
	_strings.clear();
}


C_string_list::C_string_list(C_string_list const &other)
{
	*this = other;
}


C_string_list &C_string_list::operator=(C_string_list const &other)
{
	// Assigning a list to itself would otherwise free the strings it is about to copy.
	if (this == &other)
		return *this;
	_free();
	_strings.reserve(other.size());
	for (char const *s : other._strings)
		push_back(s);
	return *this;
}


C_string_list &C_string_list::operator=(C_string_list &&other) noexcept
{
	if (this != &other) {
		_free();
		_strings = std::move(other._strings);
		// The source must hold no pointer any more, or both lists would free it.
		other._strings.clear();
	}
	return *this;
}


void C_string_list::push_back(std::string_view s)
{
	// Without a NUL find gives npos and substr keeps the whole view.
	s = s.substr(0, s.find('\0'));
	char *copy = (char *)malloc(s.size() + 1);
	if (!copy)
		throw std::bad_alloc();
	if (!s.empty())  /* an empty view may point nowhere */
		memcpy(copy, s.data(), s.size());
	copy[s.size()] = 0;
	adopt(copy);
}


void C_string_list::adopt(char *s)
{
	// The string is freed even when the vector cannot grow, so the caller must not free it in
	// either case.
	try { _strings.push_back(s); }
	catch (...) { free(s); throw; }
}


namespace {

	template <typename LIST>
	bool same_strings(C_string_list const &list, LIST const &other)
	{
		if (list.size() != other.size())
			return false;
		for (size_t i = 0; i < list.size(); i++)
			if (list[i] != other[i])
				return false;
		return true;
	}
}


bool C_string_list::operator==(C_string_list const &other) const { return same_strings(*this, other); }


bool C_string_list::operator==(std::vector<std::string> const &other) const { return same_strings(*this, other); }
