#include <algorithm>

#include <ombrel-run/check/string_list.h>

String_list::String_list(size_t len)
{
	/* a string needs at least '<arg value=""/>' of the text */
	_ends.reserve(len / 15 + 1);
}


void String_list::_grow(size_t more)
{
	/* doubling, so that a large text's strings are copied about once more */
	size_t const room = std::max({ _used + more, 2 * _room, (size_t)256 });
	decltype(_bytes) bytes((char *)::operator new(room));
	if (_used)
		memcpy(bytes.get(), _bytes.get(), _used);
	_bytes = std::move(bytes);
	_room  = room;
}


void String_list::end_string()
{
	size_t const begin = _begin(_ends.size());
	void const *const nul = _used > begin ? memchr(_bytes.get() + begin, '\0', _used - begin) : nullptr;
	if (nul)
		_used = (size_t)((char const *)nul - _bytes.get());
	_ends.push_back(_used);
}
